// A Markdown text drawn block by block, only the blocks in view. Heights are estimated from the
// block metrics until drawn blocks are measured (pictures and <details> blocks at once). The blocks of a long text are rendered as they
// come into view, and the list is laid out again with their measured metrics before the frame is
// drawn; a block rendered away from the page replaces its plain text when it comes. A details the
// user opened or closed stays so when its block is drawn again, as long as the text is the same
// (also when the list itself is drawn anew, where its owner keeps the choices).

import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState, type HTMLAttributes, type RefObject } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { blockHeightEstimate, type TextLayout } from "../heightEstimate";
import { onBlockRenderedLate } from "../lazyBlocks";
import { markdownBlocks, renderMarkdownBlocks } from "../render";
import { createOpenedDetails, type DetailsChoices, type OpenedDetails } from "./openedDetails";

export interface MarkdownBlockListProps {
  content: string;
  layout: TextLayout;
  /** Classes of the scrolling element, of the track inside it and of each block. */
  classNames: { scroll: string; track: string; block: string };
  /** A drawn block's height in list units. */
  measure: (element: Element) => number;
  /** Keeps the estimates until the list has been scrolled once (but for blocks its text cannot size). */
  measureAfterScroll?: boolean;
  /** More properties of the scrolling element. */
  scrollProps?: HTMLAttributes<HTMLDivElement>;
  /** The scrolling element, for an owner that reads its width. */
  scrollRef?: RefObject<HTMLDivElement | null>;
  /** Where the list opens: a block and how far into it (the top without). */
  initialPosition?: BlockPosition | null;
  /** Told where the list is whenever it is scrolled. */
  onPositionChange?: (position: BlockPosition) => void;
  /** The details choices of this text, where they are to outlive the list; the list's own otherwise. */
  detailsChoices?: DetailsChoices;
}

export interface BlockPosition {
  block: number;
  within: number;
}

/**
 * A block whose drawn height its text does not tell: a picture (loaded, broken or still coming)
 * or a <details> block (open or shut). Such a block is measured as soon as it is drawn, and again
 * whenever it changes size, even where the other blocks keep their estimates.
 */
const DRAWN_SIZE_UNKNOWN = /<(?:img|details)[\s>]/i;

/** The longest text node the page's HTML parser makes; a longer text becomes several. */
const PARSER_TEXT_NODE_UNITS = 65536;

interface BlockProps {
  index: number;
  start: number;
  html: string;
  className: string;
  /** The list's measuring ref, for a block it measures. */
  measureRef: ((element: HTMLDivElement | null) => void) | undefined;
  openedDetails: OpenedDetails;
}

const Block = memo(function Block({ index, start, html, className, measureRef, openedDetails }: BlockProps) {
  const ref = useRef<HTMLDivElement | null>(null);
  const setRef = useCallback(
    (element: HTMLDivElement | null) => {
      ref.current = element;
      measureRef?.(element);
    },
    [measureRef],
  );
  // The page's HTML parser cuts a text longer than 64 Ki units into several text nodes, and the
  // engine lays out a line running on across them in time growing with the square of its length
  // (a paragraph of 1.3 M characters held a frame for 20-40 s); joined, it takes linear time.
  useLayoutEffect(() => {
    if (html.length > PARSER_TEXT_NODE_UNITS) ref.current!.normalize();
  }, [html]);
  // A details opened or closed changes the block's size, which the list observes in a block it measures.
  useLayoutEffect(() => openedDetails.drawn(index, ref.current!), [openedDetails, index, html]);
  return (
    <div
      ref={setRef}
      data-index={index}
      data-block={index}
      className={className}
      style={{ transform: `translateY(${start}px)` }}
      dangerouslySetInnerHTML={{ __html: html }}
    />
  );
});

export function MarkdownBlockList(props: MarkdownBlockListProps) {
  const { content, layout, classNames, measure, measureAfterScroll = false, scrollProps, detailsChoices } = props;
  const ownScrollRef = useRef<HTMLDivElement>(null);
  const scrollRef = props.scrollRef ?? ownScrollRef;
  const trackRef = useRef<HTMLDivElement>(null);
  const [scrolled, setScrolled] = useState(false);
  const blocks = useMemo(() => markdownBlocks(content), [content]);
  // A new key function makes the list read every estimate again, keeping the sizes it measured.
  const [laidOutRevision, setLaidOutRevision] = useState(blocks.revision);
  const itemKey = useCallback((index: number) => index, [blocks, laidOutRevision, layout]);
  const [, drawAgain] = useReducer((n: number) => n + 1, 0);
  useEffect(() => onBlockRenderedLate((late) => late === blocks && drawAgain()), [blocks]);
  const openedDetails = useMemo(
    () => createOpenedDetails((block) => trackRef.current?.querySelector<HTMLElement>(`:scope > [data-block="${block}"]`) ?? null, undefined, detailsChoices),
    [blocks, detailsChoices],
  );

  const estimate = (i: number) =>
    blockHeightEstimate(
      { tag: blocks.tags[i]!, emWidth: blocks.emWidths[i]!, breaks: blocks.breaks[i]!, minLines: blocks.minLines[i]!, itemWidths: blocks.itemWidths[i]! },
      layout,
    );
  const list = useVirtualizer({
    count: blocks.parts.length,
    getItemKey: itemKey,
    getScrollElement: () => scrollRef.current,
    estimateSize: estimate,
    overscan: 0,
    measureElement: measure,
  });
  const items = list.getVirtualItems();
  // Opened where its owner asks, from the estimates it is drawn with at first.
  useLayoutEffect(() => {
    const element = scrollRef.current;
    const at = props.initialPosition;
    if (!element || !at || at.block >= blocks.parts.length) return;
    let start = 0;
    for (let i = 0; i < at.block; i++) start += estimate(i);
    element.scrollTop = start + at.within;
  }, []); // eslint-disable-line react-hooks/exhaustive-deps -- once, when the list opens
  const onScroll = () => {
    setScrolled(true);
    const top = scrollRef.current?.scrollTop ?? 0;
    const item = list.getVirtualItemForOffset(top);
    if (item) props.onPositionChange?.({ block: item.index, within: Math.max(0, top - item.start) });
  };
  if (items.length > 0) renderMarkdownBlocks(content, items[0]!.index, items[items.length - 1]!.index + 1);
  useLayoutEffect(() => {
    if (blocks.revision !== laidOutRevision) setLaidOutRevision(blocks.revision);
  });
  const measuring = (index: number) => !measureAfterScroll || scrolled || DRAWN_SIZE_UNKNOWN.test(blocks.parts[index]!);

  return (
    <div {...scrollProps} ref={scrollRef} className={classNames.scroll} onScroll={onScroll}>
      <div ref={trackRef} className={classNames.track} style={{ height: list.getTotalSize() }}>
        {items.map((item) => (
          <Block
            key={item.key}
            index={item.index}
            start={item.start}
            html={blocks.parts[item.index]!}
            className={classNames.block}
            measureRef={measuring(item.index) ? list.measureElement : undefined}
            openedDetails={openedDetails}
          />
        ))}
      </div>
    </div>
  );
}
