// A text's top-level blocks as the list that draws them reads them: one array per metric.

import type { BlockMetrics } from "./blockMetrics";

export interface MarkdownBlocks {
  /** Outer HTML of each top-level element ("" for a block of a long text not rendered yet). */
  parts: string[];
  emWidths: number[];
  /** Lower-case tag name of each block. */
  tags: string[];
  breaks: number[];
  minLines: number[];
  itemWidths: (number[] | null)[];
  /** Where each block starts in the source, or null when blocks and source slices do not line up. */
  srcOffsets: number[] | null;
  /** Grows whenever blocks of a long text are rendered and their measured metrics replace the guessed ones. */
  revision: number;
}

export function emptyBlocks(): MarkdownBlocks {
  return { parts: [], emWidths: [], tags: [], breaks: [], minLines: [], itemWidths: [], srcOffsets: null, revision: 0 };
}

/** Sets block `index` (one past the end appends it). */
export function setBlock(blocks: MarkdownBlocks, index: number, tag: string, metrics: BlockMetrics, part: string): void {
  blocks.parts[index] = part;
  blocks.tags[index] = tag;
  blocks.emWidths[index] = metrics.emWidth;
  blocks.breaks[index] = metrics.breaks;
  blocks.minLines[index] = metrics.minLines;
  blocks.itemWidths[index] = metrics.itemWidths;
}
