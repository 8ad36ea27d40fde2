// Where an editor opened by a double-click on a drawn text puts its caret: at the clicked character
// of a paragraph or heading, else at the start of the block clicked. The same for the text node's
// body and the full-window views, whichever way they draw the text.

import type { MouseEvent } from "react";
import type { MediaRef } from "@/canvas";
import { blockCaretStart, pageLargeTexts, TEXT_KEY_ATTRIBUTE } from "../../largeText";
import { markdownBlocks, renderedBlockStart, sourceOffsetAt, WHOLE_MARKDOWN_ATTRIBUTE } from "../../markdown";

export interface ClickedText {
  /** The inline text (unused for a stored one). */
  content: string;
  script: MediaRef | null;
}

const pointOf = (event: MouseEvent) => ({ x: event.clientX, y: event.clientY });

/** A stored text's block, drawn by the large-text list that names its display key. */
function storedCaret(element: HTMLElement, block: number, event: MouseEvent, md5: string): number | null {
  const key = element.closest<HTMLElement>(`[${TEXT_KEY_ATTRIBUTE}]`)?.getAttribute(TEXT_KEY_ATTRIBUTE) ?? null;
  const start = key === null ? null : pageLargeTexts.cuStartAt(key, block);
  if (key === null || start === null) {
    const index = pageLargeTexts.loadedIndex(md5);
    return index ? blockCaretStart(index, block) : null;
  }
  // A block of the index may hold many paragraphs (all of a text whose lines end in carriage
  // returns alone): editing starts at the one clicked.
  const text = pageLargeTexts.textAt(key, block);
  const within = text ? renderedBlockStart(element, event.target as Node, text) : null;
  return start + (within ?? 0);
}

const inlineCaret = (element: Element, block: number, event: MouseEvent, content: string) =>
  sourceOffsetAt(element, block, content, pointOf(event)) ?? markdownBlocks(content).srcOffsets?.[block] ?? null;

/** An inline text drawn whole: its top-level elements are its blocks. */
function wholeCaret(target: Element, event: MouseEvent, content: string): number | null {
  const whole = target.closest(`[${WHOLE_MARKDOWN_ATTRIBUTE}]`);
  let element: Element | null = target;
  while (element && element.parentElement !== whole) element = element.parentElement;
  if (!whole || !element) return null;
  const drawn = [...whole.children];
  if (drawn.length !== markdownBlocks(content).parts.length) return null;
  return inlineCaret(element, drawn.indexOf(element), event, content);
}

/** The caret for the text double-clicked by `event`, in the text's own units; null when no block was hit. */
export function clickedCaret(event: MouseEvent, { content, script }: ClickedText): number | null {
  const target = event.target instanceof Element ? event.target : null;
  if (!target) return null;
  const element = target.closest<HTMLElement>("[data-block]");
  if (!element) return script ? null : wholeCaret(target, event, content);
  const block = Number(element.dataset.block);
  return script ? storedCaret(element, block, event, script.md5) : inlineCaret(element, block, event, content);
}
