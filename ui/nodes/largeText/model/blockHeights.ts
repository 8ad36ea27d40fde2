// Heights of blocks not yet drawn, from the index's counts alone.

import { blockHeightEstimate, countedBlockEmWidth, type TextLayout } from "../../markdown";
import { blockContinues, blockField, BlockField, blockTag, type BlockIndex } from "./blockIndex";

export function blockEstimate(index: BlockIndex, block: number, layout: TextLayout): number {
  if (index.summary) {
    const count = Math.max(1, index.count);
    const ascii = (index.totalCu - index.totalNonAscii) / count;
    const nonAscii = index.totalNonAscii / count;
    return blockHeightEstimate({ tag: "p", emWidth: countedBlockEmWidth(ascii, nonAscii), breaks: 0, minLines: 1, itemWidths: null }, layout);
  }
  const tag = blockTag(index, block);
  const chars = blockField(index, block, BlockField.CharCount);
  const nonAscii = blockField(index, block, BlockField.NonAsciiCount);
  const lines = blockField(index, block, BlockField.LineCount);
  return blockHeightEstimate(
    {
      tag,
      emWidth: countedBlockEmWidth(chars - nonAscii, nonAscii),
      breaks: Math.max(0, lines - 1),
      minLines: tag === "ul" || tag === "table" ? Math.max(1, lines) : 1,
      itemWidths: null,
    },
    layout,
    { continued: blockContinues(index, block), preContinuation: tag === "pre" && block > 0 && blockContinues(index, block - 1) },
  );
}
