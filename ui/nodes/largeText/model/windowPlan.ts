// Which blocks a window loads and which bytes of the file it reads: the visible blocks and a few
// around them, never more than 4 MiB in one read.

import { blockContinues, blockEnd, blockField, BlockField, type BlockIndex } from "./blockIndex";
import { BYTE_ORDER_MARK, storedLength, type TextEncoding } from "./textEncoding";

export const MAX_WINDOW_BYTES = 4 * 1024 * 1024;
const MARGIN_BLOCKS = 4;

export interface WindowPlan {
  /** First block of the window. */
  from: number;
  /** One past the last block. */
  to: number;
  byteStart: number;
  byteLen: number;
}

/** The visible range clamped into the index, or null when it has no blocks. */
export function clampRange(index: BlockIndex, first: number, last: number): [number, number] | null {
  if (index.count === 0) return null;
  const clamp = (block: number) => Math.min(index.count - 1, Math.max(0, Math.floor(block)));
  const a = clamp(first);
  const b = clamp(last);
  return a <= b ? [a, b] : [b, a];
}

/** The visible blocks and up to four around them; `backMargin` bounds the blocks taken before `first`. */
export function planBlockWindow(index: BlockIndex, first: number, last: number, backMargin = MARGIN_BLOCKS): WindowPlan {
  const start = blockField(index, first, BlockField.ByteStart);
  const fits = (end: number, from = start) => end - from <= MAX_WINDOW_BYTES;

  if (!fits(blockEnd(index, last))) {
    let to = first + 1;
    while (to <= last && fits(blockEnd(index, to))) to++;
    return { from: first, to, byteStart: start, byteLen: MAX_WINDOW_BYTES };
  }

  let to = last + 1;
  for (let grown = 0; grown < MARGIN_BLOCKS && to < index.count && fits(blockEnd(index, to)); grown++) to++;
  const end = blockEnd(index, to - 1);
  let from = first;
  for (let grown = 0; grown < backMargin && from > 0 && fits(end, blockField(index, from - 1, BlockField.ByteStart)); grown++) from--;
  const byteStart = blockField(index, from, BlockField.ByteStart);
  return { from, to, byteStart, byteLen: end - byteStart };
}

/**
 * Bytes read past the window's last block: the whole next block when that block is a paragraph cut
 * mid-line, so that the cut can be moved to a line start as it is for the blocks within (within
 * what one read may hold; none otherwise).
 */
export function lineLookaheadBytes(index: BlockIndex, plan: WindowPlan): number {
  if (index.summary || plan.to >= index.count || !blockContinues(index, plan.to - 1)) return 0;
  const next = blockField(index, plan.to, BlockField.ByteLen);
  return plan.byteLen + next <= MAX_WINDOW_BYTES ? next : 0;
}

/** Bytes a window grows by at least, when an HTML block open at its end runs on into the blocks after it. */
const RUN_GROWTH_BYTES = 64 * 1024;

/** The plan grown forwards to twice its bytes (at least by `RUN_GROWTH_BYTES`), within what one read may hold. */
export function grownPlan(index: BlockIndex, plan: WindowPlan): WindowPlan {
  const limit = plan.byteStart + Math.min(MAX_WINDOW_BYTES, Math.max(2 * plan.byteLen, plan.byteLen + RUN_GROWTH_BYTES));
  let to = plan.to;
  while (to < index.count && blockByteEnd(index, to) <= limit) to++;
  return { ...plan, to, byteLen: Math.min(MAX_WINDOW_BYTES, blockByteEnd(index, to - 1) - plan.byteStart) };
}

/** Where the block starts in the file: a summary's blocks are equal slices of its bytes. */
export function blockByteStart(index: BlockIndex, block: number): number {
  return index.summary ? Math.floor(block * averageBlockBytes(index)) : blockField(index, block, BlockField.ByteStart);
}

export function blockByteEnd(index: BlockIndex, block: number): number {
  return index.summary ? Math.min(index.totalBytes, Math.ceil((block + 1) * averageBlockBytes(index))) : blockEnd(index, block);
}

/** The window for the visible blocks, in either form of the index. */
export function planWindow(index: BlockIndex, first: number, last: number, backMargin = MARGIN_BLOCKS): WindowPlan {
  return index.summary ? planSummaryWindow(index, first, last, backMargin) : planBlockWindow(index, first, last, backMargin);
}

/** The plan's blocks from `from` on, with the bytes they span (within one read). */
export function planFrom(index: BlockIndex, plan: WindowPlan, from: number): WindowPlan {
  const byteStart = blockByteStart(index, from);
  return { ...plan, from, byteStart, byteLen: Math.min(MAX_WINDOW_BYTES, blockByteEnd(index, plan.to - 1) - byteStart) };
}

/** The first block, up to `block`, that starts at `byte` or later. */
export function firstBlockFrom(index: BlockIndex, byte: number, block: number): number {
  let low = 0;
  let high = block;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (blockByteStart(index, middle) >= byte) high = middle;
    else low = middle + 1;
  }
  return low;
}

/** The summary form knows no block bounds: blocks are equal slices of the file's bytes. */
export function averageBlockBytes(index: BlockIndex): number {
  return Math.max(1, index.totalBytes / Math.max(1, index.count));
}

export function planSummaryWindow(index: BlockIndex, first: number, last: number, backMargin = MARGIN_BLOCKS): WindowPlan {
  const from = Math.max(0, first - backMargin);
  const to = Math.min(index.count, last + MARGIN_BLOCKS + 1);
  const byteStart = blockByteStart(index, from);
  return { from, to, byteStart, byteLen: Math.min(MAX_WINDOW_BYTES, Math.max(0, blockByteEnd(index, to - 1) - byteStart)) };
}

/**
 * The text read for a summary window, cut after every line feed, each line given to the block whose
 * slice holds its first byte (in the file's encoding). A byte-order mark opening the file is none of
 * the text.
 */
export function splitSummaryText(index: BlockIndex, plan: WindowPlan, text: string, encoding: TextEncoding | null = "utf-8"): string[] {
  const average = averageBlockBytes(index);
  const texts = new Array<string>(plan.to - plan.from).fill("");
  let bytePosition = plan.byteStart;
  let lineStart = 0;
  if (plan.byteStart === 0 && text.startsWith(BYTE_ORDER_MARK)) {
    bytePosition += storedLength(BYTE_ORDER_MARK, encoding);
    lineStart = BYTE_ORDER_MARK.length;
  }
  while (lineStart < text.length) {
    const feed = text.indexOf("\n", lineStart);
    const lineEnd = feed < 0 ? text.length : feed + 1;
    const line = text.slice(lineStart, lineEnd);
    const block = Math.min(plan.to - 1, Math.max(plan.from, Math.floor(bytePosition / average)));
    texts[block - plan.from] += line;
    bytePosition += storedLength(line, encoding);
    lineStart = lineEnd;
  }
  return texts;
}

/** Where each of consecutive texts starts in them joined. */
export function textStarts(texts: readonly string[]): number[] {
  const starts: number[] = [];
  let at = 0;
  for (const text of texts) {
    starts.push(at);
    at += text.length;
  }
  return starts;
}
