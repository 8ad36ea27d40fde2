// Heights of blocks not yet drawn, from the index's counts alone, and the scale that keeps the whole
// list within what the engine can lay out.

import { blockHeightEstimate, countedBlockEmWidth, type TextLayout } from "../../markdown";
import { blockContinues, blockField, BlockField, blockTag, type BlockIndex } from "./blockIndex";

/** Lists taller than this are drawn scaled down: layout engines lose precision beyond it. */
export const MAX_LIST_HEIGHT_PX = 30_000_000;
const EXACT_SUM_LIMIT = 100_000;
const SAMPLES = 4096;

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

export function totalEstimate(index: BlockIndex, layout: TextLayout): number {
  if (index.count === 0) return 0;
  if (index.summary) return index.count * blockEstimate(index, 0, layout);
  if (index.count <= EXACT_SUM_LIMIT) {
    let total = 0;
    for (let block = 0; block < index.count; block++) total += blockEstimate(index, block, layout);
    return total;
  }
  let sampled = 0;
  for (let i = 0; i < SAMPLES; i++) sampled += blockEstimate(index, Math.floor((i * index.count) / SAMPLES), layout);
  return (sampled / SAMPLES) * index.count;
}

const scales = new WeakMap<BlockIndex, Map<string, number>>();

/** The factor every block's height and drawing is multiplied by; 1 unless the list would be too tall. */
export function heightScale(index: BlockIndex, layout: TextLayout): number {
  let byLayout = scales.get(index);
  if (!byLayout) scales.set(index, (byLayout = new Map()));
  const key = `${layout.contentWidth}|${layout.fontSize}`;
  let scale = byLayout.get(key);
  if (scale === undefined) {
    const total = totalEstimate(index, layout);
    scale = total > MAX_LIST_HEIGHT_PX ? MAX_LIST_HEIGHT_PX / total : 1;
    byLayout.set(key, scale);
  }
  return scale;
}
