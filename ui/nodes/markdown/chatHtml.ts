// Chat messages as Markdown with hard line breaks, not yet sanitised. The text comes from the agent,
// and the library takes seconds on some short texts (a few hundred nested quotes, runs of open
// brackets or emphasis marks), so this runs in a worker with a time limit, never on the page. The
// blocks of text bodies that the page cannot render within its budget are rendered here too.
// Neither the worker nor the page takes on more than these bounds.

import { lexMarkdown, type LexOptions, type LinkDefinitions } from "./lexer";
import { CHAT_OPTIONS, tokensHtml } from "./markdownParse";

/** Longer messages are shown as plain text. */
export const CHAT_MARKDOWN_MAX_CHARS = 16 * 1024;
/** Rendered HTML beyond this length is dropped for the plain text. */
export const CHAT_HTML_MAX_CHARS = 128 * 1024;
/**
 * A text body's block: one of a long inline text may run on (an HTML element holds what follows up
 * to its end tag), and plain text would show what it hides. A stored text's read is 4 MiB at most.
 */
export const TEXT_BLOCK_MAX_CHARS = 4 * 1024 * 1024;
export const TEXT_BLOCK_HTML_MAX_CHARS = 4 * TEXT_BLOCK_MAX_CHARS;
/** Elements nested deeper than this (quotes in quotes, lists in lists, stray tags) make the page slow to lay out. */
export const CHAT_HTML_MAX_DEPTH = 32;

const VOID_ELEMENTS = new Set(["area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"]);
// "[^<>]*" keeps the scan linear where a tag is never closed.
const TAG = /<(\/?)([A-Za-z][A-Za-z0-9-]*)\b[^<>]*?(\/?)>/g;

/** The deepest nesting of elements in the markup; stops counting once past `limit`. */
export function htmlNestingDepth(html: string, limit = Infinity): number {
  let depth = 0;
  let deepest = 0;
  for (const [, closing, name, selfClosing] of html.matchAll(TAG)) {
    if (VOID_ELEMENTS.has(name!.toLowerCase()) || selfClosing) continue;
    if (closing) {
      depth = Math.max(0, depth - 1);
      continue;
    }
    deepest = Math.max(deepest, ++depth);
    if (deepest > limit) break;
  }
  return deepest;
}

/** How a text other than a chat message is rendered: a text body's options and the links defined around it. */
export interface MarkdownRenderOptions {
  lex: LexOptions;
  links?: LinkDefinitions;
}

/** The longest text and HTML taken on: a chat message's, or a text body's block's (given `options`). */
export function renderBounds(options?: MarkdownRenderOptions): { text: number; html: number } {
  return options ? { text: TEXT_BLOCK_MAX_CHARS, html: TEXT_BLOCK_HTML_MAX_CHARS } : { text: CHAT_MARKDOWN_MAX_CHARS, html: CHAT_HTML_MAX_CHARS };
}

/** The message's HTML, or null when the message or its HTML is beyond the bounds. */
export function chatMarkdownHtml(text: string, options?: MarkdownRenderOptions): string | null {
  const bounds = renderBounds(options);
  if (text.length > bounds.text) return null;
  let html: string;
  try {
    const lex = options?.lex ?? CHAT_OPTIONS;
    html = tokensHtml(lexMarkdown(text, lex, options?.links), lex);
  } catch {
    // Deep enough nesting overflows the library's recursion.
    return null;
  }
  if (html.length > bounds.html || htmlNestingDepth(html, CHAT_HTML_MAX_DEPTH) > CHAT_HTML_MAX_DEPTH) return null;
  return html;
}

/** What the page asks the chat worker, and its answer: the HTML, or null for the plain text. */
export interface ChatRenderJob {
  id: number;
  text: string;
  /** Left out for a chat message. */
  options?: MarkdownRenderOptions;
}

export interface ChatRenderAnswer {
  id: number;
  html: string | null;
}

export function answerChatRender(job: ChatRenderJob): ChatRenderAnswer {
  return { id: job.id, html: typeof job.text === "string" ? chatMarkdownHtml(job.text, job.options) : null };
}
