// The transcript's rows. A message short enough to be shown as Markdown is one row; a longer one is
// shown as plain text in pieces of a few thousand characters, one row each, so that the list lays
// out only the pieces in view, however long the message.

import { entryText, type TranscriptEntry } from "./chatMessage";

/** Longer messages are plain text, in pieces. The same bound as the Markdown renderer's. */
export interface RowLimits {
  markdownMaxChars: number;
  pieceChars: number;
}

export type PiecePlace = "whole" | "first" | "middle" | "last";

export type TranscriptRow =
  | { key: string; kind: "message"; entry: TranscriptEntry; text: string; markdown: boolean; place: PiecePlace }
  | { key: string; kind: "cut"; kept: number; omitted: number }
  | { key: "dropped"; kind: "dropped"; count: number }
  | { key: "thinking"; kind: "thinking" };

const THINKING: TranscriptRow = { key: "thinking", kind: "thinking" };

/** Where to end a piece that starts at `from`: after a line break in its last quarter, else at the limit. */
function pieceEnd(text: string, from: number, chars: number): number {
  let end = from + chars;
  if (end >= text.length) return text.length;
  const lineEnd = text.lastIndexOf("\n", end - 1);
  if (lineEnd >= from + (chars * 3) / 4) return lineEnd + 1;
  // A surrogate pair stays whole.
  const code = text.charCodeAt(end - 1);
  if (code >= 0xd800 && code <= 0xdbff) end--;
  return end;
}

export function textPieces(text: string, chars: number): string[] {
  const pieces: string[] = [];
  for (let from = 0; from < text.length; ) {
    const end = pieceEnd(text, from, chars);
    pieces.push(text.slice(from, end));
    from = end;
  }
  return pieces;
}

function placeOf(index: number, count: number): PiecePlace {
  if (count === 1) return "whole";
  if (index === 0) return "first";
  return index === count - 1 ? "last" : "middle";
}

// Entries never change once added; a long one is split once. Its rows' keys stay the same while
// older entries give way before it.
const rowsByEntry = new WeakMap<TranscriptEntry, TranscriptRow[]>();
let entriesSplit = 0;

export function entryRows(entry: TranscriptEntry, limits: RowLimits): TranscriptRow[] {
  let rows = rowsByEntry.get(entry);
  if (!rows) {
    const serial = entriesSplit++;
    const text = entryText(entry);
    const markdown = text.length <= limits.markdownMaxChars;
    const pieces = markdown ? [text] : textPieces(text, limits.pieceChars);
    rows = pieces.map((piece, at) => ({
      key: `${serial}:${at}`,
      kind: "message" as const,
      entry,
      text: piece,
      markdown,
      place: placeOf(at, pieces.length),
    }));
    // A message cut short says so, so that its start does not pass for the whole of it.
    if (entry.omitted) rows.push({ key: `${serial}:cut`, kind: "cut", kept: text.length, omitted: entry.omitted });
    rowsByEntry.set(entry, rows);
  }
  return rows;
}

/** The rows of the kept entries, after a line saying how many older ones were dropped (if any). */
export function transcriptRows(entries: readonly TranscriptEntry[], dropped: number, thinking: boolean, limits: RowLimits): TranscriptRow[] {
  const rows: TranscriptRow[] = dropped > 0 ? [{ key: "dropped", kind: "dropped", count: dropped }] : [];
  for (const entry of entries) rows.push(...entryRows(entry, limits));
  if (thinking) rows.push(THINKING);
  return rows;
}

const ROW_PX = 44;
/** A piece of plain text: about this many characters to a line of this height in a panel of usual width. */
const CHARS_PER_LINE = 30;
const LINE_PX = 20;

/** The row's height before it is measured. */
export function rowSizeEstimate(row: TranscriptRow): number {
  if (row.kind !== "message" || row.place === "whole") return ROW_PX;
  return Math.ceil(row.text.length / CHARS_PER_LINE) * LINE_PX;
}

/** When older entries gave way between two lists of rows: the rows that went, and those now before the first one kept. */
export interface HeadChange {
  gone: TranscriptRow[];
  lead: TranscriptRow[];
}

export function headChange(before: readonly TranscriptRow[], after: readonly TranscriptRow[]): HeadChange | null {
  const first = after.find((row) => row.kind === "message");
  if (!first || before.find((row) => row.kind === "message") === first) return null;
  const at = before.indexOf(first);
  if (at < 0) return null;
  return { gone: before.slice(0, at), lead: after.slice(0, after.indexOf(first)) };
}
