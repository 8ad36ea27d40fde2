// How much of the transcript the window keeps. The whole conversation stays, reachable by scrolling
// back: the list draws only the rows in view, and of an agent's message only its text is kept. Yet
// the transcript lives as long as the page, and an agent may send messages of megabytes without end:
// past bounds that no conversation comes near, the oldest entries give way, counted, so that a flood
// can neither exhaust the page's memory nor make each new message cost more than the last.

import { entryText, type TranscriptEntry } from "./chatMessage";

export interface TranscriptBounds {
  maxEntries: number;
  /** Code units of the entries' ids and texts together. */
  maxChars: number;
  /** Lines of the entries' texts together, wrapped as a panel of the usual width wraps them (wrappedLines). */
  maxLines: number;
  /** One agent's message: the rest of a longer one is left out, and the transcript says so. */
  maxMessageChars: number;
  maxMessageLines: number;
}

/**
 * Far more than a day's chat: thousands of exchanges of several replies each, or hundreds of long
 * replies of 100 KB. Each batch of new entries costs a walk over the kept ones, a few milliseconds at
 * most. One message holds a long book. The lines keep the list a few million pixels tall at most:
 * dozens of messages of megabytes made it 20 million pixels tall, and the web view drew its bottom
 * blank.
 */
export const TRANSCRIPT_BOUNDS: TranscriptBounds = {
  maxEntries: 20_000,
  maxChars: 32 * 1024 * 1024,
  maxLines: 500_000,
  maxMessageChars: 1_000_000,
  maxMessageLines: 100_000,
};

/** Characters to a line in a panel of the usual width: 13 px wide characters in a message body 300 px wide. */
const LINE_CHARS = 23;

/**
 * The text's lines, each wrapped as a panel of the usual width wraps it, counted up to `maxLines`;
 * `end` is where they pass it (the text's length when they never do).
 */
export function wrappedLines(text: string, maxLines = Infinity): { lines: number; end: number } {
  let lines = 0;
  for (let from = 0; ; ) {
    const lineEnd = text.indexOf("\n", from);
    const end = lineEnd < 0 ? text.length : lineEnd;
    const wrapped = Math.max(1, Math.ceil((end - from) / LINE_CHARS));
    if (lines + wrapped > maxLines) return { lines: maxLines, end: from + (maxLines - lines) * LINE_CHARS };
    lines += wrapped;
    if (lineEnd < 0) return { lines, end: text.length };
    from = lineEnd + 1;
  }
}

/**
 * The start of a message's text that the transcript keeps (a surrogate pair kept whole), and how
 * much of it is left out.
 */
export function keptMessageText(text: string, bounds: TranscriptBounds): { text: string; omitted: number } {
  let end = Math.min(bounds.maxMessageChars, wrappedLines(text, bounds.maxMessageLines).end);
  if (end >= text.length) return { text, omitted: 0 };
  const code = text.charCodeAt(end - 1);
  if (code >= 0xd800 && code <= 0xdbff) end--;
  return { text: ownCopy(text.slice(0, end)), omitted: text.length - end };
}

/** The web engine's slice of a long text keeps the whole text alive; a copy lets it go. */
function ownCopy(text: string): string {
  return JSON.parse(JSON.stringify(text)) as string;
}

export function entryChars(entry: TranscriptEntry): number {
  return entry.id.length + entryText(entry).length;
}

const linesByEntry = new WeakMap<TranscriptEntry, number>();

/** The entry's wrapped lines, and one for the room around its row. */
export function entryLines(entry: TranscriptEntry): number {
  let lines = linesByEntry.get(entry);
  if (lines === undefined) linesByEntry.set(entry, (lines = wrappedLines(entryText(entry)).lines + 1));
  return lines;
}

export interface KeptTranscript {
  entries: TranscriptEntry[];
  /** The entries' sizes (entryChars, entryLines), summed. */
  chars: number;
  lines: number;
}

export function measuredTranscript(entries: TranscriptEntry[]): KeptTranscript {
  return entries.reduce((kept, entry) => ({ entries, chars: kept.chars + entryChars(entry), lines: kept.lines + entryLines(entry) }), { entries, chars: 0, lines: 0 });
}

/** `kept` with `added` appended and as many of the oldest entries dropped as the bounds ask; the newest stays. */
export function keepEntries(kept: KeptTranscript, added: readonly TranscriptEntry[], bounds: TranscriptBounds): KeptTranscript & { dropped: number } {
  const entries = [...kept.entries, ...added];
  let chars = added.reduce((sum, entry) => sum + entryChars(entry), kept.chars);
  let lines = added.reduce((sum, entry) => sum + entryLines(entry), kept.lines);
  let drop = 0;
  while (drop < entries.length - 1 && (entries.length - drop > bounds.maxEntries || chars > bounds.maxChars || lines > bounds.maxLines)) {
    chars -= entryChars(entries[drop]!);
    lines -= entryLines(entries[drop]!);
    drop++;
  }
  return { entries: drop === 0 ? entries : entries.slice(drop), chars, lines, dropped: drop };
}
