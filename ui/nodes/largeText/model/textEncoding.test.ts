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

  it("is kept when the text is written back, a UTF-16 text's mark first", async () => {
    expect([...(await encodeText("a中", "utf-16le"))]).toEqual([0xff, 0xfe, 0x61, 0x00, 0x2d, 0x4e]);
    expect([...(await encodeText("\uFEFFa", "utf-16be"))]).toEqual([0xfe, 0xff, 0x00, 0x61]);
    expect([...(await encodeText("\uFEFFa", "utf-8"))]).toEqual([0xef, 0xbb, 0xbf, 0x61]);
  });

  describe("a long text written back", () => {
    const SLICE = 64 * 1024;
    const cjk = "雨夜里她走过关门的店铺".repeat(7_000);
    // A character of two units across where a slice would end; lone halves of one, which UTF-8 cannot carry.
    const across = "a".repeat(SLICE - 1) + "😀" + "中".repeat(SLICE);
    const lone = "中".repeat(SLICE - 1) + "\uD83D" + "x" + "\uDE00".repeat(3);

    it.each([
      ["CJK of 77,000 units", cjk],
      ["a character of two units across a slice's end", across],
      ["lone halves of a character", lone],
    ])("holds the same bytes as encoded at once: %s", async (_name, text) => {
      const same = (bytes: Uint8Array, expected: Uint8Array | number[]) => Buffer.from(bytes).equals(Buffer.from(expected));
      expect(same(await encodeText(text, "utf-8"), new TextEncoder().encode(text))).toBe(true);
      expect(same(await encodeText(text, "utf-16be"), utf16Bytes("\uFEFF" + text, false))).toBe(true);
    });

    it("gives the page back while it is encoded", async () => {
      // Each look at the clock finds the task's budget used.
      let now = 0;
      const clock = vi.spyOn(performance, "now").mockImplementation(() => (now += 10));
      try {
        let timerRan = false;
        setTimeout(() => (timerRan = true), 0);
        const encoded = encodeText(cjk, "utf-8");
        expect(timerRan).toBe(false);
        await encoded;
        expect(timerRan).toBe(true);
      } finally {
        clock.mockRestore();
      }
    });
  });
});
