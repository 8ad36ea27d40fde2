// The chat transcript: a virtual list of measured entries that stays at the bottom as entries come
// in, unless the user has scrolled up; then it keeps its place.

import { memo, useLayoutEffect, useRef } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { useStore } from "zustand";
import { renderChatMarkdown } from "@/nodes";
import { entryText, type TranscriptEntry } from "../model/chatMessage";
import { isActive } from "../model/runStatus";
import { agentConnection } from "../wiring/sessionPort";
import { pageAgentState } from "../wiring/pageAgentState";
import { openTranscriptLink } from "../wiring/transcriptLinks";

/** Within this many pixels of the bottom the list follows new content. */
export const STICK_TO_BOTTOM_PX = 4;
const ESTIMATED_ENTRY_PX = 44;

// Rows leave and come back as the list scrolls; each message is rendered once.
const renderedHtml = new WeakMap<TranscriptEntry, string>();

function htmlOf(entry: TranscriptEntry): string {
  let html = renderedHtml.get(entry);
  if (html === undefined) renderedHtml.set(entry, (html = renderChatMarkdown(entryText(entry))));
  return html;
}

const MessageRow = memo(function MessageRow({ entry }: { entry: TranscriptEntry }) {
  const html = htmlOf(entry);
  return (
    <div className={`agent-message is-${entry.role}`}>
      <div className="agent-message-body agent-chat-markdown" dangerouslySetInnerHTML={{ __html: html }} />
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
  const nearBottom = useRef(true);
  const count = entries.length + (thinking ? 1 : 0);
  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ESTIMATED_ENTRY_PX,
    overscan: 4,
    // Scrolling renders in React's own time rather than synchronously inside each scroll event.
    useFlushSync: false,
  });
  const totalSize = virtualizer.getTotalSize();

  useLayoutEffect(() => {
    const element = scrollRef.current;
    if (element && nearBottom.current) element.scrollTop = element.scrollHeight;
  }, [totalSize, count]);

  if (entries.length === 0) return <div className="agent-transcript is-empty" aria-label="暂无消息" />;

  return (
    <div
      className="agent-transcript"
      ref={scrollRef}
      onScroll={(event) => {
        const element = event.currentTarget;
        nearBottom.current = element.scrollHeight - element.scrollTop - element.clientHeight <= STICK_TO_BOTTOM_PX;
      }}
      onClick={(event) => openTranscriptLink(event.nativeEvent)}
    >
      <div className="agent-transcript-space" style={{ height: totalSize }}>
        {virtualizer.getVirtualItems().map((item) => (
          <div
            key={item.key}
            data-index={item.index}
            ref={virtualizer.measureElement}
            className="agent-transcript-row"
            style={{ transform: `translateY(${item.start}px)` }}
          >
            {item.index < entries.length ? <MessageRow entry={entries[item.index]!} /> : <ThinkingBubble />}
          </div>
        ))}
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
