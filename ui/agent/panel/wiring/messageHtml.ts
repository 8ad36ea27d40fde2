// The transcript's rows as HTML. Each message is rendered once, when it arrives rather than when it
// is first drawn, so that scrolling back draws it at once; rows that are drawn wait for theirs.

import { CHAT_MARKDOWN_MAX_CHARS, renderChatMarkdown } from "@/nodes";
import type { TranscriptEntry } from "../model/chatMessage";
import { entryRows, type RowLimits, type TranscriptRow } from "../model/transcriptRows";

export const ROW_LIMITS: RowLimits = { markdownMaxChars: CHAT_MARKDOWN_MAX_CHARS, pieceChars: 4 * 1024 };

export type MessageRow = Extract<TranscriptRow, { kind: "message" }>;

const renders = new WeakMap<MessageRow, Promise<string | null>>();
const settled = new WeakMap<MessageRow, string | null>();

/** The row's safe HTML, null for plain text, undefined while it is being rendered. */
export function settledHtml(row: MessageRow): string | null | undefined {
  return row.markdown ? settled.get(row) : null;
}

export function messageHtml(row: MessageRow): Promise<string | null> {
  let render = renders.get(row);
  if (!render) {
    render = row.markdown ? renderChatMarkdown(row.text) : Promise.resolve(null);
    renders.set(row, render);
    void render.then((html) => settled.set(row, html));
  }
  return render;
}

/**
 * Starts rendering the entries added since the last call: those after the last entry seen (older
 * ones may have given way meanwhile); all of them when that entry is gone.
 */
export function renderArrivals(): (entries: readonly TranscriptEntry[]) => void {
  let lastSeen: TranscriptEntry | undefined;
  return (entries) => {
    const from = lastSeen === undefined ? 0 : entries.lastIndexOf(lastSeen) + 1;
    lastSeen = entries.at(-1);
    for (let index = from; index < entries.length; index++) {
      for (const row of entryRows(entries[index]!, ROW_LIMITS)) {
        if (row.kind === "message") void messageHtml(row);
      }
    }
  };
}
