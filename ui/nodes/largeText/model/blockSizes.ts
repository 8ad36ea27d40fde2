// Heights and offsets of the blocks of a long list without an object per block: a million blocks
// keep their sizes in typed arrays with prefix sums (a Fenwick tree); a summary text, which may have
// many millions, keeps one uniform height and only the blocks measured since.

import type { BlockPosition } from "../../markdown";

export interface BlockSizes {
  readonly count: number;
  total(): number;
  sizeOf(block: number): number;
  /** Top of the block: the sum of the sizes before it. */
  offsetOf(block: number): number;
  /** The block that holds the offset (the last one for offsets past the end). */
  blockAt(offset: number): number;
  setSize(block: number, size: number): void;
}

/** Sizes from an estimate per block, changed one by one as blocks are measured. */
export function createIndexedSizes(count: number, estimate: (block: number) => number): BlockSizes {
  const sizes = new Float64Array(count);
  const tree = new Float64Array(count + 1);
  for (let i = 0; i < count; i++) {
    sizes[i] = estimate(i);
    tree[i + 1]! += sizes[i]!;
    const parent = i + 1 + ((i + 1) & -(i + 1));
    if (parent <= count) tree[parent]! += tree[i + 1]!;
  }
  let highBit = 1;
  while (highBit * 2 <= count) highBit *= 2;

  const prefix = (end: number) => {
    let sum = 0;
    for (let i = end; i > 0; i -= i & -i) sum += tree[i]!;
    return sum;
  };

  return {
    count,
    total: () => prefix(count),
    sizeOf: (block) => sizes[block] ?? 0,
    offsetOf: (block) => prefix(Math.min(count, Math.max(0, block))),
    blockAt(offset) {
      if (count === 0) return 0;
      // Descend the tree: the largest prefix not above the offset.
      let position = 0;
      let remaining = offset;
      for (let step = highBit; step > 0; step >>= 1) {
        const next = position + step;
        if (next <= count && tree[next]! <= remaining) {
          position = next;
          remaining -= tree[next]!;
        }
      }
      return Math.min(count - 1, position);
    },
    setSize(block, size) {
      if (block < 0 || block >= count) return;
      const delta = size - sizes[block]!;
      if (delta === 0) return;
      sizes[block] = size;
      for (let i = block + 1; i <= count; i += i & -i) tree[i]! += delta;
    },
  };
}

/** One height for every block, corrected where a block was measured. */
export function createUniformSizes(count: number, uniform: number): BlockSizes {
  const measured = new Map<number, number>();
  let correction = 0;
  // The measured blocks in order, and the sum of their corrections through each; rebuilt after a change.
  let ordered: { blocks: number[]; through: number[] } | null = null;

  const order = () => {
    if (!ordered) {
      const blocks = [...measured.keys()].sort((a, b) => a - b);
      const through: number[] = [];
      let sum = 0;
      for (const block of blocks) through.push((sum += measured.get(block)! - uniform));
      ordered = { blocks, through };
    }
    return ordered;
  };

  /** The corrections of the measured blocks before `end`. */
  const correctionBefore = (end: number) => {
    const { blocks, through } = order();
    let low = 0;
    let high = blocks.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (blocks[middle]! < end) low = middle + 1;
      else high = middle;
    }
    return low === 0 ? 0 : through[low - 1]!;
  };

  const offsetOf = (block: number) => {
    const end = Math.min(count, Math.max(0, block));
    return end * uniform + correctionBefore(end);
  };

  return {
    count,
    total: () => count * uniform + correction,
    sizeOf: (block) => measured.get(block) ?? uniform,
    offsetOf,
    blockAt(offset) {
      if (count === 0) return 0;
      let low = 0;
      let high = count - 1;
      while (low < high) {
        const middle = Math.ceil((low + high) / 2);
        if (offsetOf(middle) <= offset) low = middle;
        else high = middle - 1;
      }
      return low;
    },
    setSize(block, size) {
      if (block < 0 || block >= count) return;
      const before = measured.get(block) ?? uniform;
      if (before === size) return;
      measured.set(block, size);
      correction += size - before;
      ordered = null;
    },
  };
}

/**
 * Sets the measured sizes of drawn blocks, ignoring changes under half a pixel; answers how far the
 * blocks above `anchor` (the top of the view) grew, which the view scrolls by so that the text
 * under the reader stays still, or null when nothing changed. A block at the top that shrank to
 * less than the part of it scrolled past moves the top up to its end: the text after it stays in
 * place.
 */
export function setMeasuredSizes(sizes: BlockSizes, measured: readonly (readonly [number, number])[], anchor: number): number | null {
  const firstInView = sizes.blockAt(anchor);
  const scrolledPast = anchor - sizes.offsetOf(firstInView);
  let changed = false;
  let shift = 0;
  for (const [block, size] of measured) {
    const before = sizes.sizeOf(block);
    if (Math.abs(before - size) < 0.5) continue;
    sizes.setSize(block, size);
    changed = true;
    if (block < firstInView) shift += size - before;
  }
  return changed ? shift + Math.min(0, sizes.sizeOf(firstInView) - scrolledPast) : null;
}

/** A place in a list that outlives its sizes: a block, and how far into it. */
export type ListPosition = BlockPosition;

export function positionAt(sizes: BlockSizes, offset: number): ListPosition {
  const block = sizes.blockAt(offset);
  return { block, within: Math.max(0, offset - sizes.offsetOf(block)) };
}

/** The offset of a position, within its block as the block is now sized. */
export function offsetOfPosition(sizes: BlockSizes, { block, within }: ListPosition): number {
  if (sizes.count === 0) return 0;
  const at = Math.min(sizes.count - 1, Math.max(0, Math.floor(block)));
  return sizes.offsetOf(at) + Math.min(Math.max(0, within), sizes.sizeOf(at));
}
