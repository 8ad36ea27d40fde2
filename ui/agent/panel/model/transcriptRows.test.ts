import type { TranscriptEntry } from "./chatMessage";
import { headChange, textPieces, transcriptRows, type TranscriptRow } from "./transcriptRows";

describe("a long message's pieces", () => {
  it.each([
    ["ends a piece after a line break in its last quarter", "aaaaaaa\nbbbbbbbbbb", ["aaaaaaa\n", "bbbbbbbb", "bb"]],
    ["cuts at the limit when no line break is near", "aaa\naaaaaaaaaaaa", ["aaa\naaaa", "aaaaaaaa"]],
    ["keeps a surrogate pair whole", `${"a".repeat(7)}😀b`, ["aaaaaaa", "😀b"]],
  ])("%s", (_name, text, pieces) => {
    expect(textPieces(text, 8)).toEqual(pieces);
    expect(pieces.join("")).toBe(text);
  });

  const entry = (text: string): TranscriptEntry => ({ id: text, role: "assistant", message: { content: [{ text }] }, timestamp: 0 });
  const limits = { markdownMaxChars: 10, pieceChars: 8 };
  const shape = (rows: TranscriptRow[]) =>
    rows.map((row) => (row.kind === "message" ? [row.key.replace(/^\d+:/, `${row.entry.id.length}:`), row.markdown, row.place, row.text.length] : row.key));

  it("makes one Markdown row of a short message, plain pieces of a long one, and the thinking bubble last", () => {
    const rows = transcriptRows([entry("short"), entry("x".repeat(20))], 0, true, limits);
    expect(shape(rows)).toEqual([[`5:0`, true, "whole", 5], [`20:0`, false, "first", 8], [`20:1`, false, "middle", 8], [`20:2`, false, "last", 4], "thinking"]);
    expect(new Set(rows.map((row) => row.key)).size).toBe(rows.length);
  });

  it("follows a message cut short with a note saying how much of it is shown and how much left out", () => {
    const cut: TranscriptEntry = { ...entry("z".repeat(12)), omitted: 30 };
    const rows = transcriptRows([cut, entry("next")], 0, false, limits);
    expect(rows.map((row) => row.kind)).toEqual(["message", "message", "cut", "message"]);
    expect(rows[2]).toMatchObject({ kind: "cut", kept: 12, omitted: 30 });
    expect(new Set(rows.map((row) => row.key)).size).toBe(rows.length);
  });

  it("keeps each row's key while older entries give way, after a line counting them", () => {
    const [first, second, third] = [entry("a"), entry("y".repeat(12)), entry("b")];
    const before = transcriptRows([first, second], 0, false, limits);
    const after = transcriptRows([second, third], 1, false, limits);
    expect(after[0]).toEqual({ key: "dropped", kind: "dropped", count: 1 });
    expect(after.slice(1, 3)).toEqual(before.slice(1));
    expect(new Set([...before, ...after].map((row) => row.key)).size).toBe(5);
    expect(headChange(before, after)).toEqual({ gone: [before[0]], lead: [after[0]] });
    expect(headChange(after, transcriptRows([second, third], 1, true, limits))).toBeNull();
  });
});
