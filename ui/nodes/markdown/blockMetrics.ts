// The metrics of one rendered top-level block that its height estimate needs.

import { textEmWidth } from "./charWidth";

export interface BlockMetrics {
  emWidth: number;
  breaks: number;
  minLines: number;
  itemWidths: number[] | null;
}

const ITEM_SELECTORS: Readonly<Record<string, string>> = {
  ul: ":scope > li",
  ol: ":scope > li",
  table: ":scope > thead > tr, :scope > tbody > tr",
  blockquote: ":scope > p",
};

/** Text nodes below the element that hold something other than white space, in document order. */
function visibleTexts(element: Element): string[] {
  const texts: string[] = [];
  const walker = element.ownerDocument.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.nodeValue ?? "";
    if (/\S/.test(text)) texts.push(text);
  }
  return texts;
}

function sumWidths(texts: readonly string[]): number {
  let width = 0;
  for (const text of texts) width += textEmWidth(text);
  return width;
}

/** Widths of the hard lines, or null when the text has no line feed. */
function hardLineWidths(texts: readonly string[]): number[] | null {
  if (!texts.some((text) => text.includes("\n"))) return null;
  const lines = [0];
  for (const text of texts) {
    const pieces = text.split("\n");
    pieces.forEach((piece, i) => {
      if (i > 0) lines.push(0);
      lines[lines.length - 1]! += textEmWidth(piece);
    });
  }
  const last = texts[texts.length - 1]!;
  if (last.endsWith("\n") && lines.length > 1) lines.pop();
  return lines;
}

export function measureBlock(element: Element): BlockMetrics {
  const texts = visibleTexts(element);
  let breaks = 0;
  for (const text of texts) for (let i = text.indexOf("\n"); i !== -1; i = text.indexOf("\n", i + 1)) breaks++;
  if (breaks > 0 && texts[texts.length - 1]!.endsWith("\n")) breaks--;

  const selector = ITEM_SELECTORS[element.tagName.toLowerCase()];
  const items = selector ? [...element.querySelectorAll(selector)] : [];
  const itemWidths = items.length > 0 ? items.map((item) => sumWidths(visibleTexts(item))) : hardLineWidths(texts);
  return { emWidth: sumWidths(texts), breaks, minLines: items.length, itemWidths };
}
