// The encoding of a stored text, told by the head of its file: UTF-8 (a byte-order mark or none),
// UTF-16 by its mark or by the NULs of its ASCII characters, or another that cannot be told for
// certain (GBK, Latin-1, a text that looks like UTF-16 only in part...), whose bytes the native
// reads show as they are, replacement characters for what is not UTF-8, and refuse to read whole.
// The native reads judge by the same rule (src/kit/utf16.cpp), on the same head.

import { utf16Bytes, utf8Bytes } from "@/kit";
import { blockField, BlockField, type BlockIndex } from "./blockIndex";

export type TextEncoding = "utf-8" | "utf-16le" | "utf-16be" | "other";

/** Bytes of a file's head read to tell its encoding. */
export const ENCODING_HEAD_BYTES = 64 * 1024;

export const BYTE_ORDER_MARK = "\uFEFF";

/**
 * Units of a stretch without NULs on their high side long enough to tell UTF-16 of CJK (whose bytes
 * are not UTF-8 text) from UTF-8 text misread as UTF-16.
 */
const TELLING_RUN_UNITS = 64;
/**
 * NULs on the high side in at least one unit of 64 (ASCII and Latin characters, line ends) look
 * like UTF-16; in one of 256, the line ends of CJK paragraphs, they are UTF-16 only when the rest
 * of the text is too.
 */
const UNITS_PER_NUL = 64;
const UNITS_PER_NUL_CJK = 256;

/** A control character no text holds: not a tab, line end, form feed or escape. */
const nonTextControl = (byte: number) => byte < 0x20 && !(byte >= 0x09 && byte <= 0x0d) && byte !== 0x1b;

/** Valid UTF-8, a character the end cuts short allowed unless `whole`. */
function validUtf8(bytes: Uint8Array, whole: boolean): boolean {
  try {
    new TextDecoder("utf-8", { fatal: true }).decode(bytes, { stream: !whole });
    return true;
  } catch {
    return false;
  }
}

/** A stretch of bytes reads as UTF-8 text: valid UTF-8 without controls, its ends possibly inside a character. */
function readsAsUtf8Text(bytes: Uint8Array): boolean {
  let from = 0;
  while (from < 3 && from < bytes.length && (bytes[from]! & 0xc0) === 0x80) from++;
  const stretch = bytes.subarray(from);
  return !stretch.some(nonTextControl) && validUtf8(stretch, false);
}

interface Utf16Look {
  encoding: "utf-16le" | "utf-16be";
  marked: boolean;
  /** Looks like UTF-16 even where it is not throughout. */
  certain: boolean;
}

/** Whether the bytes look like UTF-16 by their mark or by the NULs of their head, and of which order. */
function utf16Look(bytes: Uint8Array): Utf16Look | null {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return { encoding: "utf-16le", marked: true, certain: true };
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return { encoding: "utf-16be", marked: true, certain: true };
  const units = Math.floor(Math.min(bytes.length, ENCODING_HEAD_BYTES) / 2);
  let nulFirst = 0;
  let nulSecond = 0;
  for (let i = 0; i < units; i++) {
    if (bytes[2 * i] === 0) nulFirst++;
    if (bytes[2 * i + 1] === 0) nulSecond++;
  }
  const side = Math.max(nulFirst, nulSecond);
  const other = Math.min(nulFirst, nulSecond);
  // Characters whose low byte is 0 (U+4E00, U+3000...) put a few on the other side.
  if (side === 0 || other * 4 > side || side * UNITS_PER_NUL_CJK < units) return null;
  return { encoding: nulSecond >= nulFirst ? "utf-16le" : "utf-16be", marked: false, certain: side * UNITS_PER_NUL >= units };
}

/**
 * The units are UTF-16 throughout: no long stretch of units with a high byte reads as UTF-8 text,
 * and, without a mark, each unit of a zero high byte is a character of text.
 */
function utf16Throughout(bytes: Uint8Array, { encoding, marked }: Utf16Look): boolean {
  const units = Math.floor(bytes.length / 2);
  const high = encoding === "utf-16le" ? 1 : 0;
  let run = 0;
  for (let i = 0; i <= units; i++) {
    if (i < units) {
      if (bytes[2 * i + high] !== 0) continue;
      if (!marked && nonTextControl(bytes[2 * i + 1 - high]!)) return false;
    }
    if (i - run >= TELLING_RUN_UNITS && readsAsUtf8Text(bytes.subarray(2 * run, 2 * i))) return false;
    run = i + 1;
  }
  return true;
}

/**
 * The encoding of a text of which `bytes` were read: its head, or all of it (`whole`). UTF-16 by
 * its mark, or without one by the NULs of its first `ENCODING_HEAD_BYTES`, and UTF-16 as far as it
 * is read; a text that looks like UTF-16 but is not throughout is "other", so that it is neither
 * garbled nor edited.
 */
export function textEncodingOf(bytes: Uint8Array, whole: boolean): TextEncoding {
  const look = utf16Look(bytes);
  if (look) {
    if (utf16Throughout(look.marked ? bytes.subarray(2) : bytes, look)) return look.encoding;
    if (look.certain) return "other";
  }
  return validUtf8(bytes, whole) ? "utf-8" : "other";
}

export const isUtf16 = (encoding: TextEncoding | null) => encoding === "utf-16le" || encoding === "utf-16be";

/**
 * Whether the index was built over the text decoded as UTF-16, which puts two bytes to each of its
 * units: the native side reads the whole file for the index and decodes it so only when it is
 * UTF-16 throughout, where the head alone may look like UTF-16.
 */
function indexedAsUtf16(index: BlockIndex): boolean {
  if (index.summary) return Math.abs(index.totalBytes - 2 * index.totalCu) <= 1;
  for (let block = 0; block < index.count; block++) {
    const cuStart = blockField(index, block, BlockField.CuStart);
    if (cuStart > 0) return blockField(index, block, BlockField.ByteStart) === 2 * cuStart;
  }
  return true;
}

/**
 * The encoding of a text told by its head, once its index is read: a text UTF-16 only as far as
 * its head, which the index found not to be so throughout, is read as the bytes it is ("other").
 */
export function encodingWithIndex(encoding: TextEncoding, index: BlockIndex): TextEncoding {
  return isUtf16(encoding) && !indexedAsUtf16(index) ? "other" : encoding;
}

/** Bytes a decoded piece of the text takes in the file. */
export function storedLength(text: string, encoding: TextEncoding | null): number {
  return isUtf16(encoding) ? 2 * text.length : utf8Length(text);
}

/** Bytes of a text in UTF-8, counted without encoding it. */
export function utf8Length(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x80) bytes += 1;
    else if (code < 0x800) bytes += 2;
    else if (code >= 0xd800 && code <= 0xdbff && i + 1 < text.length) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        bytes += 4;
        i++;
        continue;
      }
      bytes += 3;
    } else bytes += 3;
  }
  return bytes;
}

/**
 * The text as the bytes of a file of the encoding: UTF-16 with its mark, else UTF-8; a long text is
 * encoded across tasks, so that storing it does not hold the page.
 */
export function encodeText(text: string, encoding: TextEncoding | null): Promise<Uint8Array> {
  if (!isUtf16(encoding)) return utf8Bytes(text);
  return utf16Bytes(text.startsWith(BYTE_ORDER_MARK) ? text : BYTE_ORDER_MARK + text, encoding === "utf-16le");
}

/** What a view of the text says of its encoding, when it is not UTF-8. */
export function encodingNote(encoding: TextEncoding | null): string | null {
  if (isUtf16(encoding)) return "UTF-16 编码的文本，保存时仍按 UTF-16 写回";
  if (encoding === "other") return "这个文本不是 UTF-8 编码，显示可能有乱码；为免乱码，不能在这里编辑";
  return null;
}
