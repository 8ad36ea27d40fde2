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
}

/**
 * Far more than a day's chat: thousands of exchanges of several replies each, or hundreds of long
 * replies of 100 KB. Each batch of new entries costs a walk over the kept ones, a few milliseconds at most.
 */
export const TRANSCRIPT_BOUNDS: TranscriptBounds = { maxEntries: 20_000, maxChars: 32 * 1024 * 1024 };

export function entryChars(entry: TranscriptEntry): number {
  return entry.id.length + entryText(entry).length;
}

export interface KeptTranscript {
  entries: TranscriptEntry[];
  /** The entries' size (entryChars), summed. */
  chars: number;
}

/** `kept` with `added` appended and as many of the oldest entries dropped as the bounds ask; the newest stays. */
export function keepEntries(kept: KeptTranscript, added: readonly TranscriptEntry[], bounds: TranscriptBounds): KeptTranscript & { dropped: number } {
  const entries = [...kept.entries, ...added];
  let chars = added.reduce((sum, entry) => sum + entryChars(entry), kept.chars);
  let drop = 0;
  while (drop < entries.length - 1 && (entries.length - drop > bounds.maxEntries || chars > bounds.maxChars)) {
    chars -= entryChars(entries[drop]!);
    drop++;
  }
  return { entries: drop === 0 ? entries : entries.slice(drop), chars, dropped: drop };
}
