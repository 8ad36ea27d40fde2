// Builds block indexes the way the native side writes them, for tests of their reader.

const MAGIC = 0x32_4b_4c_42;

export interface BlockSpec {
  byteStart: number;
  byteLen: number;
  cuStart: number;
  cuLen: number;
  lineCount?: number;
  charCount?: number;
  nonAsciiCount?: number;
  kind?: number;
  flags?: number;
}

function words(values: number[]): ArrayBuffer {
  return new Uint32Array(values).buffer;
}

export function blockFormIndex(blocks: readonly BlockSpec[]): ArrayBuffer {
  const values = [MAGIC, 9, blocks.length, 0, 0, 0];
  for (const b of blocks) {
    values.push(b.byteStart, b.byteLen, b.cuStart, b.cuLen, b.lineCount ?? 1, b.charCount ?? b.cuLen, b.nonAsciiCount ?? 0, b.kind ?? 0, b.flags ?? 0);
  }
  return words(values);
}

export function summaryIndex(count: number, totalBytes: number, totalCu: number, totalNonAscii = 0): ArrayBuffer {
  return words([MAGIC, 0, count, totalBytes, totalCu, totalNonAscii]);
}

/** An ASCII text cut into blocks at the given lengths; a block flagged `cut` goes on in the next. */
export function blocksOfAsciiText(pieces: readonly { length: number; kind?: number; cut?: boolean }[]): BlockSpec[] {
  let at = 0;
  return pieces.map(({ length, kind, cut }) => {
    const block = { byteStart: at, byteLen: length, cuStart: at, cuLen: length, kind, flags: cut ? 1 : 0 };
    at += length;
    return block;
  });
}

/** The raw words of a header with any values, for malformed cases. */
export function rawWords(values: number[]): ArrayBuffer {
  return words(values);
}
