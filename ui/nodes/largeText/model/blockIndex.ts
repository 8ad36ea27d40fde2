// The block index of a text file as the native side builds it: a header and, in the block form,
// nine 32-bit words per block. Fields are read in place from the word array; at a million blocks,
// objects per block would cost more than the text on screen.

export const BLOCK_INDEX_MAGIC = 0x32_4b_4c_42; // "BLK2" read as a little-endian word
export const BLOCK_FIELDS = 9;
const HEADER_WORDS = 6;

/** Word offsets of the fields inside a block entry. */
export const BlockField = {
  ByteStart: 0,
  ByteLen: 1,
  CuStart: 2,
  CuLen: 3,
  LineCount: 4,
  CharCount: 5,
  NonAsciiCount: 6,
  Kind: 7,
  Flags: 8,
} as const;
export type BlockFieldOffset = (typeof BlockField)[keyof typeof BlockField];

export const BLOCK_KIND_TAGS = ["p", "h2", "ul", "blockquote", "pre", "hr", "table"] as const;
export type BlockTag = (typeof BLOCK_KIND_TAGS)[number];

export interface BlockIndex {
  count: number;
  /** Only totals are known; the file is read as `count` slices of equal byte size. */
  summary: boolean;
  totalBytes: number;
  totalCu: number;
  totalNonAscii: number;
  words: Uint32Array;
}

export class BlockIndexError extends Error {}

function bytesOf(result: unknown): Uint8Array | null {
  if (result instanceof ArrayBuffer) return new Uint8Array(result);
  if (result instanceof Uint8Array) return result;
  return null;
}

/** Reads the native answer; throws a BlockIndexError naming what is wrong. */
export function parseBlockIndex(result: unknown): BlockIndex {
  const bytes = bytesOf(result);
  if (!bytes) throw new BlockIndexError("块索引不是二进制负载");
  if (bytes.byteLength < HEADER_WORDS * 4) throw new BlockIndexError("块索引头部不完整");
  // Words need whole 4-byte steps from a 4-byte aligned start; copy only when the view is unaligned.
  const aligned = bytes.byteOffset % 4 === 0 ? bytes : bytes.slice();
  if (aligned.byteLength % 4 !== 0) throw new BlockIndexError("块索引被截断");
  const words = new Uint32Array(aligned.buffer, aligned.byteOffset, aligned.byteLength / 4);
  if (words[0] !== BLOCK_INDEX_MAGIC) throw new BlockIndexError("块索引魔数不匹配");
  const fields = words[1]!;
  if (fields !== 0 && fields !== BLOCK_FIELDS) throw new BlockIndexError(`块索引字段数异常: ${fields}`);
  const count = words[2]!;
  const summary = fields === 0;
  if (!summary && words.length < HEADER_WORDS + count * BLOCK_FIELDS) throw new BlockIndexError("块索引被截断");
  return {
    count,
    summary,
    totalBytes: summary ? words[3]! : 0,
    totalCu: summary ? words[4]! : 0,
    totalNonAscii: summary ? words[5]! : 0,
    words,
  };
}

/** One field of a block-form entry. */
export function blockField(index: BlockIndex, block: number, field: BlockFieldOffset): number {
  return index.words[HEADER_WORDS + block * BLOCK_FIELDS + field]!;
}

export function blockEnd(index: BlockIndex, block: number): number {
  return blockField(index, block, BlockField.ByteStart) + blockField(index, block, BlockField.ByteLen);
}

/** The block's kind number, rounded and clamped into the known kinds (its place in `BLOCK_KIND_TAGS`). */
export function blockKind(index: BlockIndex, block: number): number {
  return Math.min(BLOCK_KIND_TAGS.length - 1, Math.max(0, Math.round(blockField(index, block, BlockField.Kind))));
}

export function blockTag(index: BlockIndex, block: number): BlockTag {
  return BLOCK_KIND_TAGS[blockKind(index, block)]!;
}

/** The text's length in UTF-16 code units. */
export function textLengthCu(index: BlockIndex): number {
  if (index.summary) return index.totalCu;
  let total = 0;
  for (let block = 0; block < index.count; block++) total += blockField(index, block, BlockField.CuLen);
  return total;
}

function clampBlock(index: BlockIndex, block: number): number {
  const rounded = Math.round(block);
  return Math.min(Math.max(0, index.count - 1), Math.max(0, Number.isFinite(rounded) ? rounded : 0));
}

/** Where the block starts in the text, for placing a caret there. */
export function blockCaretStart(index: BlockIndex, block: number): number {
  if (index.summary || index.count === 0) return 0;
  return blockField(index, clampBlock(index, block), BlockField.CuStart);
}

/** The block was cut and its text goes on in the next one. */
export function blockContinues(index: BlockIndex, block: number): boolean {
  if (index.summary || !Number.isInteger(block) || block < 0 || block >= index.count) return false;
  return (blockField(index, block, BlockField.Flags) & 1) === 1;
}
