// Markdown to sanitised HTML on the page: the order of the steps, shared by the render of a whole
// text and the render of one block of a long text. A render that would hold the page longer than
// its budget, or give elements nested too deep to lay out quickly, is given up, so that the text
// can be rendered away from the page instead.

import type { TokensList } from "marked";
import { CHAT_HTML_MAX_DEPTH, htmlNestingDepth } from "./chatHtml";
import { lexOnPage, type LinkDefinitions } from "./lexer";
import { MARKDOWN_OPTIONS, tokensHtml } from "./markdownParse";
import { sanitizeToFragment } from "./sanitize";
import { stripLayoutWhitespace } from "./whitespace";

export { MARKDOWN_OPTIONS } from "./markdownParse";

export interface SafeRender {
  /** Sanitised, with the white space between blocks removed. */
  fragment: DocumentFragment;
  tokens: TokensList;
}

/** Sanitised HTML with the white space between blocks removed, as the page shows it. */
export function safeFragment(html: string): DocumentFragment {
  const fragment = sanitizeToFragment(html);
  // Stripped on the sanitiser's own fragment, so what is shown is exactly what was checked.
  stripLayoutWhitespace(fragment);
  return fragment;
}

/**
 * The text rendered and sanitised, or null when that would take the page longer than its budget;
 * `links` resolve references whose definitions lie outside it.
 */
export function renderSafely(text: string, links?: LinkDefinitions): SafeRender | null {
  const tokens = lexOnPage(text, MARKDOWN_OPTIONS, links);
  if (!tokens) return null;
  const html = tokensHtml(tokens, MARKDOWN_OPTIONS);
  if (htmlNestingDepth(html, CHAT_HTML_MAX_DEPTH) > CHAT_HTML_MAX_DEPTH) return null;
  return { fragment: safeFragment(html), tokens };
}

/** The text as it is, in a paragraph: what is shown of a text that is not (or not yet) rendered. */
export function plainFragment(text: string): DocumentFragment {
  const paragraph = document.createElement("p");
  paragraph.textContent = text;
  const fragment = document.createDocumentFragment();
  fragment.append(paragraph);
  return fragment;
}

/** A line in place of a block's text, set apart from the text as the page's own words. */
export function noteFragment(note: string): DocumentFragment {
  const fragment = plainFragment("");
  const words = document.createElement("em");
  words.textContent = note;
  fragment.firstElementChild!.append(words);
  return fragment;
}
