// The text of each block of a loaded window, cut from the text read for it.

import { blockContinues, blockField, BlockField, blockTag, type BlockIndex } from "./blockIndex";
import { LINE_CUT_LOOKAHEAD, nextLineStartAtOrAfter } from "./lineCut";
import type { WindowPlan } from "./windowPlan";

/** Moved ends of cut paragraphs, per block; an end once found is kept. */
export interface CutEnds {
  get(block: number): number | undefined;
  set(block: number, end: number): void;
}

export interface BlockTexts {
  /** Where each block's shown text starts in the whole text (UTF-16 units). */
  starts: number[];
  texts: string[];
}

/** Ems per visual line of a layout, or 0 when it cannot lay out lines. */
export function emPerLine(contentWidth: number, fontSize: number): number {
  return contentWidth > 0.5 && fontSize > 0 ? (contentWidth - 0.5) / fontSize : 0;
}

/**
 * Block texts of a block-form window. `text` is the decoded text of the window's bytes, so it starts
 * at the first block's UTF-16 start, and of any read past them (the next block, where the last one
 * is cut mid-line). Cut paragraphs end at a full visual line when `lineEms` > 0.
 */
export function blockFormTexts(index: BlockIndex, plan: WindowPlan, text: string, cutEnds: CutEnds, lineEms: number): BlockTexts {
  const base = blockField(index, plan.from, BlockField.CuStart);
  const loadedEnd = base + text.length;
  const starts: number[] = [];
  const texts: string[] = [];
  let previousEnd = plan.from > 0 ? (cutEnds.get(plan.from - 1) ?? -Infinity) : -Infinity;

  for (let block = plan.from; block < plan.to; block++) {
    const ownStart = blockField(index, block, BlockField.CuStart);
    const ownEnd = ownStart + blockField(index, block, BlockField.CuLen);
    const start = Math.max(ownStart, previousEnd);
    let end = ownEnd;
    const cutMidLine =
      lineEms > 0 && blockTag(index, block) === "p" && blockContinues(index, block) && block < index.count - 1 && text.charCodeAt(ownEnd - 1 - base) !== 0x0a;
    if (cutMidLine) {
      const cached = cutEnds.get(block);
      if (cached !== undefined && cached >= ownEnd) {
        end = cached;
      } else {
        const nextEnd = blockField(index, block + 1, BlockField.CuStart) + blockField(index, block + 1, BlockField.CuLen);
        const scanEnd = Math.min(nextEnd, ownEnd + LINE_CUT_LOOKAHEAD, loadedEnd);
        const found = nextLineStartAtOrAfter(text, start - base, ownEnd - base, scanEnd - base, lineEms);
        if (found !== null && found + base < nextEnd) {
          end = found + base;
          if (cached === undefined) cutEnds.set(block, end);
        }
      }
    }
    starts.push(start);
    texts.push(end > start ? text.slice(start - base, end - base) : "");
    previousEnd = end;
  }
  return { starts, texts };
}
