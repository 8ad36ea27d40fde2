// Blocks of text bodies that the page cannot render within its budget go to the worker that renders
// chat messages, with a text body's options and a text body's bounds (a stored text's HTML run
// joins blocks up to its bound); see `lazyBlocks` for what is shown until it answers.

import type { LinkDefinitions } from "./lexer";
import { MARKDOWN_OPTIONS, safeFragment } from "./markdownHtml";
import { renderChatMarkdown } from "./wiring/chatWorker";

/** The block's safe HTML as the page shows it, or null when it cannot be rendered. */
export async function renderOffPage(text: string, links: LinkDefinitions): Promise<DocumentFragment | null> {
  const html = await renderChatMarkdown(text, { lex: MARKDOWN_OPTIONS, links });
  // Sanitised here, the fragment drawn being the sanitiser's own: the page parses the HTML once.
  return html === null ? null : safeFragment(html);
}
