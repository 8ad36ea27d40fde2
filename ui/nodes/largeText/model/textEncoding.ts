// The encoding of a stored text, told by the head of its file: UTF-8 (a byte-order mark or none),
// UTF-16 by its mark or by the NULs of its ASCII characters, or another that cannot be told for certain (GBK, Latin-1...), whose bytes
// the native reads show as replacement characters and refuse to read whole.

import { utf16Bytes, utf8Bytes } from "@/kit";

export type TextEncoding = "utf-8" | "utf-16le" | "utf-16be" | "other";

/** Bytes of a file's head read to tell its encoding. */
export const ENCODING_HEAD_BYTES = 64 * 1024;

export const BYTE_ORDER_MARK = "\uFEFF";

/** Bytes of the head that tell a UTF-16 text without a mark; the native reads look at as many. */
const UTF16_SNIFF_BYTES = 4096;

/**
 * UTF-16 without a mark: NULs mostly on one side of the units (the high byte of ASCII and Latin
 * characters), at least one in 64 units, as the line ends of a text in a script of its own give;
 * characters whose other byte is 0 (U+4E00, U+0100...) put a few on the other side.
 */
function unmarkedUtf16(head: Uint8Array): TextEncoding | null {
  const units = Math.floor(Math.min(head.length, UTF16_SNIFF_BYTES) / 2);
  let nulFirst = 0;
  let nulSecond = 0;
  for (let i = 0; i < units; i++) {
    if (head[2 * i] === 0) nulFirst++;
    if (head[2 * i + 1] === 0) nulSecond++;
  }
  const tells = (side: number, other: number) => side > 0 && side * 64 >= units && other * 4 <= side;
  if (tells(nulSecond, nulFirst)) return "utf-16le";
  if (tells(nulFirst, nulSecond)) return "utf-16be";
  return null;
}

/** `whole` when the head is the whole file (a character cut at its end is then no fault). */
export function encodingOfHead(head: Uint8Array, whole: boolean): TextEncoding {
  if (head[0] === 0xff && head[1] === 0xfe) return "utf-16le";
  if (head[0] === 0xfe && head[1] === 0xff) return "utf-16be";
  const unmarked = unmarkedUtf16(head);
  if (unmarked) return unmarked;
  try {
    new TextDecoder("utf-8", { fatal: true }).decode(head, { stream: !whole });
    return "utf-8";
  } catch {
    return "other";
  }
}

export const isUtf16 = (encoding: TextEncoding | null) => encoding === "utf-16le" || encoding === "utf-16be";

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
