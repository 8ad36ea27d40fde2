// Blocks of text bodies that the page cannot render within its budget go to the worker that renders
// chat messages, with a text body's options and a text body's bounds (a stored text's HTML run
// joins blocks up to a window's read); see `lazyBlocks` for what is shown until it answers.

import type { LinkDefinitions } from "./lexer";
import { MARKDOWN_OPTIONS } from "./markdownParse";
import { parseInert } from "./sanitize";
import { stripLayoutWhitespace } from "./whitespace";
import { renderChatMarkdown } from "./wiring/chatWorker";

/** The block's safe HTML as the page shows it, or null when it cannot be rendered. */
export async function renderOffPage(text: string, links: LinkDefinitions): Promise<DocumentFragment | null> {
  const html = await renderChatMarkdown(text, { lex: MARKDOWN_OPTIONS, links });
  if (html === null) return null;
  // Sanitised by the renderer already; parsed inert again only to take out the white space.
  const fragment = parseInert(html);
  stripLayoutWhitespace(fragment);
  return fragment;
}
