import type { TranscriptEntry } from "./chatMessage";
import { textPieces, transcriptRows } from "./transcriptRows";

describe("a long message's pieces", () => {
  it.each([
    ["ends a piece after a line break in its last quarter", "aaaaaaa\nbbbbbbbbbb", ["aaaaaaa\n", "bbbbbbbb", "bb"]],
    ["cuts at the limit when no line break is near", "aaa\naaaaaaaaaaaa", ["aaa\naaaa", "aaaaaaaa"]],
    ["keeps a surrogate pair whole", `${"a".repeat(7)}😀b`, ["aaaaaaa", "😀b"]],
  ])("%s", (_name, text, pieces) => {
    expect(textPieces(text, 8)).toEqual(pieces);
    expect(pieces.join("")).toBe(text);
  });

  it("makes one Markdown row of a short message, plain pieces of a long one, and the thinking bubble last", () => {
    const entry = (text: string): TranscriptEntry => ({ id: text, role: "assistant", message: { content: [{ text }] }, timestamp: 0 });
    const rows = transcriptRows([entry("short"), entry("x".repeat(20))], true, { markdownMaxChars: 10, pieceChars: 8 });
    expect(rows.map((row) => (row.kind === "message" ? [row.key, row.markdown, row.place, row.text.length] : row.key))).toEqual([
      ["0:0", true, "whole", 5],
      ["1:0", false, "first", 8],
      ["1:1", false, "middle", 8],
      ["1:2", false, "last", 4],
      "thinking",
    ]);
  });
});
