// A click in a rendered paragraph or heading mapped back to the character of the source text, so
// that editing starts where the user clicked. Anything the walk cannot account for exactly gives up,
// and the caller falls back to the block's start.

import type { Token, Tokens } from "marked";
import { areaOffset, areaText, textOffsets } from "@/kit";
import { lexOnPage } from "./lexer";
import { blockSourceSlices, markdownBlocks } from "./render";

/** Marks an element holding a text rendered whole, whose top-level elements are the text's blocks. */
export const WHOLE_MARKDOWN_ATTRIBUTE = "data-whole-markdown";

/** Visible characters of a block, each with its offset in the block's source slice. */
type VisibleMap = { text: string; offsets: number[] };

const CONTAINERS = new Set(["strong", "em", "del", "link"]);
const INVISIBLE = new Set(["br", "image", "html", "tag"]);

/** Walks inline tokens from `from` in the slice; answers the position after them, or null to give up. */
function walkInline(tokens: readonly Token[], slice: string, from: number, out: VisibleMap): number | null {
  let position = from;
  for (const token of tokens) {
    if (token.raw.length === 0) continue;
    const at = slice.indexOf(token.raw, position);
    if (at < 0) return null;
    if (token.type === "text") {
      for (let i = 0; i < token.raw.length; i++) {
        out.text += token.raw[i];
        out.offsets.push(at + i);
      }
    } else if (token.type === "escape") {
      const { text } = token as Tokens.Escape;
      for (const char of text) {
        out.text += char;
        out.offsets.push(at);
      }
    } else if (token.type === "codespan") {
      const { text } = token as Tokens.Codespan;
      const inner = token.raw.indexOf(text);
      if (inner < 0) return null;
      for (let i = 0; i < text.length; i++) {
        out.text += text[i];
        out.offsets.push(at + inner + i);
      }
    } else if (CONTAINERS.has(token.type)) {
      const children = (token as Tokens.Generic).tokens;
      if (!children || children.length === 0) return null;
      if (walkInline(children, slice, at, out) === null) return null;
    } else if (!INVISIBLE.has(token.type)) {
      return null;
    }
    position = at + token.raw.length;
  }
  return position;
}

/** The visible text of a lone paragraph or heading slice, or null when it is anything else. */
export function visibleCharacters(slice: string): VisibleMap | null {
  // A slice the page cannot lex in time was not rendered on it either: nothing to map.
  const tokens = lexOnPage(slice, { gfm: true, breaks: false })?.filter((t) => t.type !== "space");
  if (tokens?.length !== 1) return null;
  const [block] = tokens as [Tokens.Generic];
  if ((block.type !== "paragraph" && block.type !== "heading") || !block.tokens) return null;
  const out: VisibleMap = { text: "", offsets: [] };
  return walkInline(block.tokens, slice, 0, out) === null ? null : out;
}

interface CaretSpot {
  node: Node;
  offset: number;
}

function caretAt(point: { x: number; y: number }): CaretSpot | null {
  const doc = document as Document & {
    caretPositionFromPoint?: (x: number, y: number) => { offsetNode: Node; offset: number } | null;
    caretRangeFromPoint?: (x: number, y: number) => Range | null;
  };
  if (typeof doc.caretPositionFromPoint === "function") {
    const position = doc.caretPositionFromPoint(point.x, point.y);
    return position ? { node: position.offsetNode, offset: position.offset } : null;
  }
  if (typeof doc.caretRangeFromPoint === "function") {
    const range = doc.caretRangeFromPoint(point.x, point.y);
    return range ? { node: range.startContainer, offset: range.startOffset } : null;
  }
  return null;
}

/**
 * The character under the point found from the text's own layout: the engine's caret lookup gives
 * nothing where text cannot be selected, as on the canvas's nodes.
 */
function caretFromLayout(element: Element, point: { x: number; y: number }): CaretSpot | null {
  const range = document.createRange();
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const length = node.nodeValue?.length ?? 0;
    for (let i = 0; i < length; i++) {
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      const rect = range.getBoundingClientRect();
      if (point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom) {
        return { node, offset: point.x < rect.left + rect.width / 2 ? i : i + 1 };
      }
    }
  }
  return null;
}

/** Characters of the element's text before the caret spot, or null when the spot is outside it. */
function visibleOffsetOf(element: Element, spot: CaretSpot): number | null {
  if (!element.contains(spot.node)) return null;
  if (spot.node.nodeType !== Node.TEXT_NODE) {
    // A spot between children: count the text of the children before it.
    const range = document.createRange();
    range.setStart(element, 0);
    range.setEnd(spot.node, spot.offset);
    return range.toString().length;
  }
  let count = 0;
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node === spot.node) return count + spot.offset;
    count += node.nodeValue?.length ?? 0;
  }
  return null;
}

/**
 * The source offset (UTF-16 units) of the character under the point in a rendered block, or null.
 * `blockIndex` is the block's place among the text's top-level blocks.
 */
export function sourceOffsetAt(element: Element, blockIndex: number, source: string, point: { x: number; y: number }): number | null {
  const start = markdownBlocks(source).srcOffsets?.[blockIndex];
  const slice = blockSourceSlices(source)[blockIndex];
  if (slice === undefined || start === undefined) return null;

  // The lexer reads every line end as a line feed, as a text area holds the text.
  const visible = visibleCharacters(areaText(slice));
  if (!visible || visible.text !== element.textContent) return null;

  const found = caretAt(point);
  const spot = found && element.contains(found.node) ? found : caretFromLayout(element, point);
  if (!spot) return null;
  const index = visibleOffsetOf(element, spot);
  if (index === null) return null;
  if (index >= visible.offsets.length) return start;
  return textOffsets(source, [areaOffset(source, start) + visible.offsets[index]!])[0]!;
}

/**
 * Where the top-level block holding `target` starts in `source`, in an element holding all of
 * `source` rendered (a stored text's block, which may hold many paragraphs); null when unknown.
 */
export function renderedBlockStart(container: Element, target: Node, source: string): number | null {
  let child: Node | null = target;
  while (child && child.parentNode !== container) child = child.parentNode;
  const drawn = [...container.children];
  const at = child ? drawn.indexOf(child as Element) : -1;
  const { parts, srcOffsets } = markdownBlocks(source);
  return at >= 0 && drawn.length === parts.length ? (srcOffsets?.[at] ?? null) : null;
}
