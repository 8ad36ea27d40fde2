// The chat transcript: a virtual list of measured rows that stays at the bottom as entries come
// in, unless the user has scrolled up; then it keeps its place. Messages are rendered as Markdown
// away from the page (see renderChatMarkdown) and shown as plain text until then, or for good when
// they are long or cannot be rendered within the bounds.

import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { useStore } from "zustand";
import type { TranscriptEntry } from "../model/chatMessage";
import { BottomFollower } from "../model/bottomFollower";
import { isActive } from "../model/runStatus";
import { rowSizeEstimate, transcriptRows } from "../model/transcriptRows";
import { messageHtml, ROW_LIMITS, settledHtml, type MessageRow } from "../wiring/messageHtml";
import { agentConnection } from "../wiring/sessionPort";
import { pageAgentState } from "../wiring/pageAgentState";
import { openTranscriptLink } from "../wiring/transcriptLinks";

/** Within this many pixels of the bottom the list follows new content. */
export const STICK_TO_BOTTOM_PX = 4;

/** The row's safe HTML, null for plain text, undefined while it is being rendered. */
function useMessageHtml(row: MessageRow): string | null | undefined {
  const [html, setHtml] = useState(() => settledHtml(row));
  useEffect(() => {
    if (html !== undefined) return;
    let shown = true;
    void messageHtml(row).then((result) => shown && setHtml(result));
    return () => {
      shown = false;
    };
  }, [row, html]);
  return html;
}

const MessageRowView = memo(function MessageRowView({ row }: { row: MessageRow }) {
  const html = useMessageHtml(row);
  const classes = `agent-message is-${row.entry.role}`;
  if (typeof html === "string") {
    return (
      <div className={classes}>
        <div className="agent-message-body agent-chat-markdown" dangerouslySetInnerHTML={{ __html: html }} />
      </div>
    );
  }
  return (
    <div className={classes}>
      <div className={html === undefined ? "agent-message-body is-plain is-pending" : "agent-message-body is-plain"}>{row.text}</div>
    </div>
  );
});

function useThinking(entries: readonly TranscriptEntry[]): boolean {
  const open = useStore(agentConnection) === "open";
  const status = useStore(pageAgentState.runState, (state) => state.status);
  return open && isActive(status) && entries.at(-1)?.role === "user";
}

export function Transcript() {
  const entries = useStore(pageAgentState.transcript);
  const thinking = useThinking(entries);
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const follower = useRef<BottomFollower | null>(null);
  follower.current ??= new BottomFollower(STICK_TO_BOTTOM_PX);
  const rows = useMemo(() => transcriptRows(entries, thinking, ROW_LIMITS), [entries, thinking]);
  const count = rows.length;
  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => scrollRef.current,
    estimateSize: (index) => rowSizeEstimate(rows[index]!),
    getItemKey: (index) => rows[index]!.key,
    overscan: 4,
    // Scrolling renders in React's own time rather than synchronously inside each scroll event.
    useFlushSync: false,
  });
  const totalSize = virtualizer.getTotalSize();

  useLayoutEffect(() => {
    if (scrollRef.current) follower.current!.afterChange(scrollRef.current);
  }, [totalSize, count]);

  if (entries.length === 0) return <div className="agent-transcript is-empty" aria-label="暂无消息" />;

  return (
    <div
      className="agent-transcript"
      ref={scrollRef}
      onScroll={(event) => follower.current!.onScroll(event.currentTarget)}
      onClick={(event) => openTranscriptLink(event.nativeEvent)}
    >
      <div className="agent-transcript-space" style={{ height: totalSize }}>
        {virtualizer.getVirtualItems().map((item) => {
          const row = rows[item.index]!;
          return (
            <div
              key={item.key}
              data-index={item.index}
              ref={virtualizer.measureElement}
              className={row.kind === "message" && row.place !== "whole" ? `agent-transcript-row is-piece-${row.place}` : "agent-transcript-row"}
              style={{ transform: `translateY(${item.start}px)` }}
            >
              {row.kind === "message" ? <MessageRowView row={row} /> : <ThinkingBubble />}
            </div>
          );
        })}
      </div>
    </div>
  );
}

function ThinkingBubble() {
  return (
    <div className="agent-message is-assistant is-thinking">
      <div className="agent-message-body">正在思考...</div>
    </div>
  );
}
