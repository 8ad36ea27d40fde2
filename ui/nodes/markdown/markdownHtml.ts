// Markdown to sanitised HTML: the renderer's options and the order of the steps, shared by the
// render of a whole text and the render of one block of a long text.

import { Marked, type TokensList } from "marked";
import { lexMarkdown, type LinkDefinitions } from "./lexer";
import { sanitizeToFragment } from "./sanitize";
import { stripLayoutWhitespace } from "./whitespace";

export const MARKDOWN_OPTIONS = { gfm: true, breaks: false } as const;
const markdown = new Marked({ ...MARKDOWN_OPTIONS, async: false });

export interface SafeRender {
  /** Sanitised, with the white space between blocks removed. */
  fragment: DocumentFragment;
  tokens: TokensList;
}

/** The text rendered and sanitised; `links` resolve references whose definitions lie outside it. */
export function renderSafely(text: string, links?: LinkDefinitions): SafeRender {
  const tokens = lexMarkdown(text, MARKDOWN_OPTIONS, links);
  const fragment = sanitizeToFragment(markdown.parser(tokens));
  // Stripped on the sanitiser's own fragment, so what is shown is exactly what was checked.
  stripLayoutWhitespace(fragment);
  return { fragment, tokens };
}
