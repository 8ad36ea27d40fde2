import table from "../../../../tests/support/text_encodings.json";
import { encodeText, textEncodingOf, type TextEncoding } from "./textEncoding";

type Part = { utf8?: string; utf16le?: string; utf16be?: string; hex?: string; times?: number };

function utf16Bytes(text: string, littleEndian: boolean): number[] {
  const bytes = new Uint8Array(text.length * 2);
  const view = new DataView(bytes.buffer);
  for (let i = 0; i < text.length; i++) view.setUint16(2 * i, text.charCodeAt(i), littleEndian);
  return [...bytes];
}

/** A case's bytes from its parts (see the table's "about"). */
function caseBytes(parts: readonly Part[]): Uint8Array {
  const out: number[] = [];
  for (const part of parts) {
    let piece: number[] = [];
    if (part.utf8 !== undefined) piece = [...new TextEncoder().encode(part.utf8)];
    if (part.utf16le !== undefined) piece = utf16Bytes(part.utf16le, true);
    if (part.utf16be !== undefined) piece = utf16Bytes(part.utf16be, false);
    if (part.hex !== undefined) piece = part.hex.match(/../g)!.map((pair) => parseInt(pair, 16));
    for (let i = part.times ?? 1; i > 0; i--) out.push(...piece);
  }
  return new Uint8Array(out);
}

describe("a stored text's encoding", () => {
  // The native reads judge by the same table (tests/unit/kit_utf16_test.cpp).
  it.each(table.cases.map((c) => [c.name, c] as const))("is told as the native reads tell it: %s", (_name, c) => {
    expect(textEncodingOf(caseBytes(c.parts as Part[]), c.whole)).toBe(c.encoding as TextEncoding);
  });

  it("is kept when the text is written back, a UTF-16 text's mark first", () => {
    expect([...encodeText("a中", "utf-16le")]).toEqual([0xff, 0xfe, 0x61, 0x00, 0x2d, 0x4e]);
    expect([...encodeText("\uFEFFa", "utf-16be")]).toEqual([0xfe, 0xff, 0x00, 0x61]);
    expect([...encodeText("\uFEFFa", "utf-8")]).toEqual([0xef, 0xbb, 0xbf, 0x61]);
  });
});
