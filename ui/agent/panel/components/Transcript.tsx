// The chat transcript: a virtual list of measured rows that stays at the bottom as entries come
// in, unless the user has scrolled up; then it keeps its place, also when the oldest entries give
// way (a line at the top counts them). Messages are rendered as Markdown away from the page (see
// renderChatMarkdown) and shown as plain text until then, or for good when they are long or cannot
// be rendered within the bounds. A details the user opened or closed in a message stays so when its
// row is drawn again.

import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { useStore } from "zustand";
import { createOpenedDetails, type OpenedDetails } from "@/nodes";
import type { TranscriptEntry } from "../model/chatMessage";
import { BottomFollower } from "../model/bottomFollower";
import { isActive } from "../model/runStatus";
import { headChange, rowSizeEstimate, transcriptRows, type HeadChange, type TranscriptRow } from "../model/transcriptRows";
import { messageHtml, ROW_LIMITS, settledHtml, type MessageRow } from "../wiring/messageHtml";
import { agentConnection } from "../wiring/sessionPort";
import { pageAgentState } from "../wiring/pageAgentState";
import { openTranscriptLink } from "../wiring/transcriptLinks";

/** Within this many pixels of the bottom the list follows new content. */
export const STICK_TO_BOTTOM_PX = 4;

const NO_CORRECTION = () => false;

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

const MessageRowView = memo(function MessageRowView({ row, openedDetails }: { row: MessageRow; openedDetails: OpenedDetails }) {
  const html = useMessageHtml(row);
  const bodyRef = useRef<HTMLDivElement>(null);
  // A details opened or closed changes the row's size, which the list observes.
  useLayoutEffect(() => {
    if (bodyRef.current) openedDetails.drawn(row.key, bodyRef.current);
  }, [openedDetails, row.key, html]);
  const classes = `agent-message is-${row.entry.role}`;
  if (typeof html === "string") {
    return (
      <div className={classes}>
        <div ref={bodyRef} className="agent-message-body agent-chat-markdown" data-row={row.key} dangerouslySetInnerHTML={{ __html: html }} />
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

/**
 * After older entries gave way: how far the rows kept moved up (the view follows them to keep its
 * place), with the sizes of the rows that went forgotten.
 */
function giveWay(change: HeadChange, sizes: Map<string | number | bigint, number>): number {
  const size = (row: TranscriptRow) => sizes.get(row.key) ?? rowSizeEstimate(row);
  const sum = (rows: TranscriptRow[]) => rows.reduce((total, row) => total + size(row), 0);
  const shift = sum(change.gone) - sum(change.lead);
  const kept = new Set(change.lead.map((row) => row.key));
  for (const row of change.gone) if (!kept.has(row.key)) sizes.delete(row.key);
  return shift;
}

export function Transcript() {
  const entries = useStore(pageAgentState.transcript);
  const dropped = useStore(pageAgentState.droppedEntries);
  const thinking = useThinking(entries);
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const openedDetails = useMemo(
    () => createOpenedDetails((key) => scrollRef.current?.querySelector<HTMLElement>(`.agent-chat-markdown[data-row="${key}"]`) ?? null),
    [],
  );
  const follower = useRef<BottomFollower | null>(null);
  follower.current ??= new BottomFollower(STICK_TO_BOTTOM_PX);
  const drawnRows = useRef<readonly TranscriptRow[]>([]);
  const rows = useMemo(() => transcriptRows(entries, dropped, thinking, ROW_LIMITS), [entries, dropped, thinking]);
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
  // Following its bottom, the list puts itself there after every change. A correction of the
  // virtualizer's own for rows measured above the view is reckoned from the position of the last
  // scroll event, before the move to the bottom: written, it pulled the list back up, and a batch of
  // many messages looked like the user leaving the bottom. Scrolled back, the corrections keep the
  // view where it is.
  const followCorrections = () => {
    virtualizer.shouldAdjustScrollPositionOnItemSizeChange = follower.current!.isFollowing() ? NO_CORRECTION : undefined;
  };
  followCorrections();
  const totalSize = virtualizer.getTotalSize();

  useLayoutEffect(() => {
    const box = scrollRef.current;
    if (!box) return;
    const change = headChange(drawnRows.current, rows);
    drawnRows.current = rows;
    const shift = change ? giveWay(change, virtualizer.itemSizeCache) : 0;
    if (!follower.current!.isFollowing()) box.scrollTop -= shift;
    follower.current!.afterChange(box);
  }, [totalSize, count, rows, virtualizer]);

  if (entries.length === 0) return <div className="agent-transcript is-empty" aria-label="暂无消息" />;

  return (
    <div
      className="agent-transcript"
      ref={scrollRef}
      onScroll={(event) => {
        follower.current!.onScroll(event.currentTarget);
        followCorrections();
      }}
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
              <RowView row={row} openedDetails={openedDetails} />
            </div>
          );
        })}
      </div>
    </div>
  );
}

function RowView({ row, openedDetails }: { row: TranscriptRow; openedDetails: OpenedDetails }) {
  if (row.kind === "message") return <MessageRowView row={row} openedDetails={openedDetails} />;
  if (row.kind === "dropped") return <div className="agent-transcript-note">{droppedText(row.count)}</div>;
  if (row.kind === "cut") return <div className="agent-transcript-note is-cut">{cutText(row.kept, row.omitted)}</div>;
  return <ThinkingBubble />;
}

export const droppedText = (count: number) => `已移除较早的 ${count} 条消息`;
export const cutText = (kept: number, omitted: number) => `这条消息过长，只显示了前 ${kept} 字，其后 ${omitted} 字未显示`;

function ThinkingBubble() {
  return (
    <div className="agent-message is-assistant is-thinking">
      <div className="agent-message-body">正在思考...</div>
    </div>
  );
}
