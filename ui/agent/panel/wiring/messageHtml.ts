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

/** Starts rendering the entries added since the last call (the transcript only grows; another one starts over). */
export function renderArrivals(): (entries: readonly TranscriptEntry[]) => void {
  let seen: readonly TranscriptEntry[] = [];
  return (entries) => {
    const grown = seen.length > 0 && entries.length >= seen.length && entries[seen.length - 1] === seen.at(-1);
    const from = grown ? seen.length : 0;
    seen = entries;
    for (let index = from; index < entries.length; index++) {
      for (const row of entryRows(entries[index]!, index, ROW_LIMITS)) {
        if (row.kind === "message") void messageHtml(row);
      }
    }
  };
}
