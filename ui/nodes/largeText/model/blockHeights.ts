// Heights of blocks not yet drawn, from the index's counts alone.

import { blockHeightEstimate, countedBlockEmWidth, estimateFigures, heightOfCounts, type TextLayout } from "../../markdown";
import { BLOCK_KIND_TAGS, blockContinues, blockField, BlockField, blockKind, type BlockIndex } from "./blockIndex";

/**
 * The estimate of each block of the index in the layout. A long text's list sizes every block at
 * once when its index arrives, so the figures of each kind are worked out once and a block's
 * estimate is counted from its fields without building its shape.
 */
export function blockEstimator(index: BlockIndex, layout: TextLayout): (block: number) => number {
  if (index.summary) {
    const count = Math.max(1, index.count);
    const ascii = (index.totalCu - index.totalNonAscii) / count;
    const nonAscii = index.totalNonAscii / count;
    const uniform = blockHeightEstimate({ tag: "p", emWidth: countedBlockEmWidth(ascii, nonAscii), breaks: 0, minLines: 1, itemWidths: null }, layout);
    return () => uniform;
  }
  const figures = BLOCK_KIND_TAGS.map((tag) => estimateFigures(tag, layout));
  return (block) => {
    const kind = blockKind(index, block);
    const tag = BLOCK_KIND_TAGS[kind]!;
    const chars = blockField(index, block, BlockField.CharCount);
    const nonAscii = blockField(index, block, BlockField.NonAsciiCount);
    const lines = blockField(index, block, BlockField.LineCount);
    return heightOfCounts(
      figures[kind]!,
      countedBlockEmWidth(chars - nonAscii, nonAscii),
      Math.max(0, lines - 1),
      tag === "ul" || tag === "table" ? Math.max(1, lines) : 1,
      null,
      blockContinues(index, block),
      tag === "pre" && block > 0 && blockContinues(index, block - 1),
    );
  };
}

export function blockEstimate(index: BlockIndex, block: number, layout: TextLayout): number {
  return blockEstimator(index, layout)(block);
}
