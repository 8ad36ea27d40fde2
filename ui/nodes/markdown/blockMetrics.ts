// The metrics of one rendered top-level block that its height estimate needs.

import { textEmWidth } from "./charWidth";

export interface BlockMetrics {
  emWidth: number;
  breaks: number;
  minLines: number;
  itemWidths: number[] | null;
}

/** The elements that each start a line of a container, at any depth (a nested list's items too). */
const ITEM_SELECTORS: Readonly<Record<string, string>> = {
  ul: "li",
  ol: "li",
  table: ":scope > thead > tr, :scope > tbody > tr",
  blockquote: "p, li",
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

/**
 * The width of each item's own text (less that of the items inside it), leaving out an item that
 * only holds other items (a list item made of paragraphs): each counted item is a line of its own.
 */
function itemWidthsOf(block: Element, selector: string): number[] {
  const items = [...block.querySelectorAll(selector)];
  const own = new Map<Element, number>(items.map((item) => [item, 0]));
  const closestItem = (node: Node): Element | undefined => {
    for (let at = node.parentElement; at && at !== block; at = at.parentElement) if (own.has(at)) return at;
    return undefined;
  };
  const holdsText = new Set<Element>();
  const holdsItems = new Set<Element>();
  for (const item of items) {
    const outer = closestItem(item);
    if (outer) holdsItems.add(outer);
  }
  const walker = block.ownerDocument.createTreeWalker(block, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.nodeValue ?? "";
    const item = /\S/.test(text) ? closestItem(node) : undefined;
    if (!item) continue;
    own.set(item, own.get(item)! + textEmWidth(text));
    holdsText.add(item);
  }
  return items.filter((item) => holdsText.has(item) || !holdsItems.has(item)).map((item) => own.get(item)!);
}

export function measureBlock(element: Element): BlockMetrics {
  const texts = visibleTexts(element);
  let breaks = 0;
  for (const text of texts) for (let i = text.indexOf("\n"); i !== -1; i = text.indexOf("\n", i + 1)) breaks++;
  if (breaks > 0 && texts[texts.length - 1]!.endsWith("\n")) breaks--;

  const selector = ITEM_SELECTORS[element.tagName.toLowerCase()];
  const items = selector ? itemWidthsOf(element, selector) : [];
  const itemWidths = items.length > 0 ? items : hardLineWidths(texts);
  return { emWidth: sumWidths(texts), breaks, minLines: items.length, itemWidths };
}
