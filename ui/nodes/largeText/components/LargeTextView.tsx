// A file-backed text of any size as a list of its blocks: only the blocks on screen are drawn, only
// their bytes are read, and blocks not yet drawn are sized from the index's counts. A text that is
// not UTF-8 is said to be so above its list.

import { memo, useLayoutEffect, useMemo, useReducer, useRef, useState, useSyncExternalStore, type CSSProperties, type MouseEvent, type UIEvent } from "react";
import { flushSync } from "react-dom";
import { blockEstimator } from "../model/blockHeights";
import { encodingNote } from "../model/textEncoding";
import type { BlockIndex } from "../model/blockIndex";
import { createIndexedSizes, createUniformSizes, offsetOfPosition, positionAt, setMeasuredSizes, type BlockSizes, type ListPosition } from "../model/blockSizes";
import { followScroll, scrollTopFor, trackHeight, type ListView } from "../model/scrollMap";
import { createOpenedDetails, useContentLayout, type DetailsChoices, type OpenedDetails } from "../../markdown";
import { displayKey, type LargeTextService, type TextState, type TextWindow } from "../store/largeTextService";
import { pageLargeTexts } from "../wiring/pageLargeTexts";
import { lastDrawnLine } from "./drawnLines";
import { useBlockHtml } from "./useBlockHtml";
import { useTextInUse } from "./useTextInUse";
import "./largeText.css";

/** Names, on the scrolling element, the display key of the text state the list draws. */
export const TEXT_KEY_ATTRIBUTE = "data-text-key";

export interface LargeTextViewProps {
  md5: string;
  path: string | null;
  fontSize: number;
  className?: string;
  style?: CSSProperties;
  /** The block under the pointer carries `data-block`. */
  onDoubleClick?: (event: MouseEvent<HTMLDivElement>) => void;
  service?: LargeTextService;
  /** The text's width when the owner decides it (a node's body), else the element's less its padding. */
  contentWidth?: number;
  /**
   * A drawn block's height in list units: as drawn, less any zoom of the view around it (e.g.
   * divided by the canvas zoom); its client rectangle's height by default.
   */
  measure?: (element: HTMLElement) => number;
  /** Where the list opens (the top without). */
  initialPosition?: ListPosition | null;
  /** Told where the list is whenever it moves. */
  onPositionChange?: (position: ListPosition) => void;
  /** Marks the scrolling element for its owner (e.g. as a body the arrow keys scroll). */
  scrollAttributes?: Readonly<Record<`data-${string}`, string>>;
  /** The details choices of this text, where they are to outlive the view; the view's own otherwise. */
  detailsChoices?: DetailsChoices;
}

function useTextState(service: LargeTextService, key: string): TextState {
  return useSyncExternalStore(
    (listener) => service.subscribe(key, listener),
    () => service.getState(key),
  );
}

/**
 * Sizes of the blocks from their estimates; those presumed hidden (`hidden`: stretches from a
 * first block to the block after them, null for the text's end) take no room until read.
 */
function sizesFor(index: BlockIndex, layout: { contentWidth: number; fontSize: number }, hidden: readonly [number, number | null][]): BlockSizes {
  const estimate = blockEstimator(index, layout);
  if (index.summary) return createUniformSizes(index.count, estimate(0));
  const presumedHidden = (block: number) => hidden.some(([from, to]) => block >= from && (to === null || block < to));
  return createIndexedSizes(index.count, hidden.length ? (block) => (presumedHidden(block) ? 0 : estimate(block)) : estimate);
}

/** The first block presumed hidden among `first` to `last`, or null. */
function hiddenWithin(hidden: readonly [number, number | null][], first: number, last: number): number | null {
  const inView = hidden.map(([from, to]) => Math.max(from, first)).filter((block, at) => block <= last && (hidden[at]![1] === null || block < hidden[at]![1]!));
  return inView.length ? Math.min(...inView) : null;
}

function Placeholder({ state }: { state: TextState }) {
  if (state.error !== null) {
    return (
      <div className="large-text__placeholder large-text__placeholder--lost" title={state.error}>
        文本文件已丢失
      </div>
    );
  }
  if (state.status === "ready" && state.index?.count === 0) return <div className="large-text__placeholder">（空文件）</div>;
  return <div className="large-text__placeholder large-text__placeholder--loading">正在读取文本…</div>;
}

/**
 * The element's padding above and below the list: the list's end scrolls up to the padding, and
 * the text is seen through it as it scrolls.
 */
interface Padding {
  top: number;
  bottom: number;
}

function paddingOf(element: HTMLElement): Padding {
  const style = getComputedStyle(element);
  return { top: parseFloat(style.paddingTop) || 0, bottom: parseFloat(style.paddingBottom) || 0 };
}

/** The height the list shows at once: the element's inside less its padding. */
const viewHeightOf = (element: HTMLElement, padding: Padding) => Math.max(0, element.clientHeight - padding.top - padding.bottom);

/**
 * The first and last block seen in a view of `height` from `top`, those behind the padding
 * included; -1 for a list without blocks.
 */
function visibleBlocks(sizes: BlockSizes, top: number, height: number, padding: Padding): [number, number] {
  if (sizes.count === 0) return [-1, -1];
  return [sizes.blockAt(top - padding.top), sizes.blockAt(top + Math.max(0, height + padding.bottom - 1))];
}

const drawnHeightOf = (element: HTMLElement) => element.getBoundingClientRect().height;

interface BlockProps {
  block: number;
  /** From the layer's top. */
  top: number;
  html: string;
  className: string;
  openedDetails: OpenedDetails;
}

const Block = memo(function Block({ block, top, html, className, openedDetails }: BlockProps) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => openedDetails.drawn(block, ref.current!), [openedDetails, block, html]);
  return <div ref={ref} className={className} data-block={block} style={{ top }} dangerouslySetInnerHTML={{ __html: html }} />;
});

/** Height a layer of blocks may reach from its top: well within the engine's coordinate range. */
const LAYER_SPAN = 1 << 20;

/**
 * Where the layer holding the drawn blocks lies in the list, from the first drawn block: on a grid,
 * so that a scroll of a few blocks moves no block within it.
 */
function layerTop(sizes: BlockSizes, first: number): number {
  return Math.floor(sizes.offsetOf(first) / LAYER_SPAN) * LAYER_SPAN;
}

/**
 * Heights of the blocks drawn, all read before any is set, so the engine lays out once, and of
 * those loaded without text (sanitised to nothing, or without text in a window just read), which
 * take no room.
 */
function measuredHeights(layer: HTMLElement, measure: (element: HTMLElement) => number, emptyLoaded: readonly number[]): [number, number][] {
  const heights: [number, number][] = emptyLoaded.map((block) => [block, 0]);
  for (const element of layer.children) {
    if (element instanceof HTMLElement && element.firstChild) heights.push([Number(element.dataset.block), measure(element)]);
  }
  return heights;
}

function blockClass(service: LargeTextService, key: string, block: number): string {
  let name = "text-node-vblock";
  if (service.cutAfter(key, block)) name += " text-node-vblock--has-next";
  if (block > 0 && service.cutAfter(key, block - 1)) name += " text-node-vblock--has-prev";
  return name;
}

interface ViewState extends ListView {
  /** The view's height, the element's padding left out. */
  height: number;
}

export function LargeTextView(props: LargeTextViewProps) {
  const { md5, path, fontSize, className, style, onDoubleClick, service = pageLargeTexts, contentWidth, measure = drawnHeightOf, detailsChoices } = props;
  const scrollRef = useRef<HTMLDivElement>(null);
  const layerRef = useRef<HTMLDivElement>(null);
  const layout = useContentLayout(scrollRef, fontSize, contentWidth);
  const key = displayKey(md5, layout);
  const state = useTextState(service, key);
  // The view as last set, ahead of the render that draws it (scroll events may come between).
  const viewRef = useRef<ViewState>({ listTop: 0, scrollTop: 0, height: 0 });
  const padding = useRef<Padding>({ top: 0, bottom: 0 });
  const [view, setViewState] = useState(viewRef.current);
  // A move of the element's scroll position that the next drawing is to make, with the list it shows.
  const pendingScroll = useRef<{ from: number; to: number } | null>(null);
  const onPositionChange = useRef(props.onPositionChange);
  onPositionChange.current = props.onPositionChange;

  useTextInUse(md5, path, layout, service);
  // A details opened or closed changes its block's height: drawn again, the blocks are measured.
  const [, measureAgain] = useReducer((n: number) => n + 1, 0);
  const openedDetails = useMemo(
    () => createOpenedDetails((block) => layerRef.current?.querySelector<HTMLElement>(`:scope > [data-block="${block}"]`) ?? null, measureAgain, detailsChoices),
    [md5, detailsChoices],
  );

  const index = state.index;
  // A stretch a comment hides takes no room from when a scan finds it open, not only once read.
  const hidden = service.hiddenAhead(key);
  const hiddenKey = JSON.stringify(hidden);
  const sizes = useMemo(() => (index && layout.contentWidth > 0 ? sizesFor(index, layout, hidden) : null), [index, layout, hiddenKey]); // eslint-disable-line react-hooks/exhaustive-deps -- the key holds the stretches

  const setView = (next: ViewState) => {
    viewRef.current = next;
    setViewState(next);
    if (sizes && sizes.count > 0) onPositionChange.current?.(positionAt(sizes, next.listTop));
  };
  /** Shows the list from `listTop` once the list is drawn for it. */
  const moveTo = (listTop: number) => {
    if (!sizes) return;
    const before = viewRef.current;
    const total = sizes.total();
    const top = Math.min(Math.max(0, listTop), Math.max(0, total - before.height));
    const scrollTop = scrollTopFor(top, total, before.height);
    // The element is still where the first move not yet made found it.
    const from = pendingScroll.current?.from ?? before.scrollTop;
    pendingScroll.current = scrollTop === from ? null : { from, to: scrollTop };
    setView({ ...before, listTop: top, scrollTop });
  };

  useLayoutEffect(() => {
    const element = scrollRef.current;
    if (!element) return;
    const read = () => {
      padding.current = paddingOf(element);
      const height = viewHeightOf(element, padding.current);
      if (height !== viewRef.current.height) setView({ ...viewRef.current, height });
    };
    read();
    const observer = new ResizeObserver(read);
    observer.observe(element);
    return () => observer.disconnect();
  }, []); // eslint-disable-line react-hooks/exhaustive-deps -- set up once

  // New sizes (a layout or the index arriving) keep the block at the top and how far into it it was;
  // the first sizes open the list where its owner asks.
  const placedFor = useRef<BlockSizes | null>(null);
  useLayoutEffect(() => {
    if (!sizes || placedFor.current === sizes) return;
    const before = placedFor.current;
    placedFor.current = sizes;
    const position = before ? positionAt(before, viewRef.current.listTop) : props.initialPosition;
    if (position && sizes.count > 0) moveTo(offsetOfPosition(sizes, position));
  }, [sizes]); // eslint-disable-line react-hooks/exhaustive-deps -- placed once per sizes

  const [first, last] = sizes ? visibleBlocks(sizes, view.listTop, view.height, padding.current) : [-1, -1];
  const waiting = !sizes || sizes.count === 0 || (!service.hasWindow(key) && service.cuStartAt(key, first) === null);

  // After the drawing that shows the list where the view moved it (a list, not its placeholder),
  // the element follows, keeping any scroll made since.
  useLayoutEffect(() => {
    const move = pendingScroll.current;
    const element = scrollRef.current;
    if (!move || !element || waiting) return;
    pendingScroll.current = null;
    // A list drawn shorter than where the element was has put the element at its end already.
    const from = Math.min(move.from, element.scrollHeight - element.clientHeight);
    element.scrollTop += move.to - from;
  });

  // Before the frame is drawn, so that the text is being read while it is. A stretch presumed hidden
  // in view is read on from its start, to find where it ends and what follows.
  const hiddenInView = first >= 0 ? hiddenWithin(hidden, first, last) : null;
  useLayoutEffect(() => {
    if (first < 0) return;
    if (hiddenInView === null) service.requestWindow(key, first, last);
    else {
      if (hiddenInView > first) service.requestWindow(key, first, hiddenInView - 1);
      service.requestWindow(key, hiddenInView, hiddenInView);
    }
  }, [service, key, first, last, hiddenInView, state.index]);

  const onScroll = (event: UIEvent<HTMLDivElement>) => {
    const element = event.currentTarget;
    const { scrollTop } = element;
    const height = viewHeightOf(element, padding.current);
    const before = { ...viewRef.current, height };
    if (!sizes) {
      setView({ listTop: scrollTop, scrollTop, height });
      return;
    }
    const next = { ...followScroll(before, scrollTop, sizes.total(), height), height };
    // A jump's blocks are asked for at once, not after the frame that first shows the list there.
    const [firstThere, lastThere] = visibleBlocks(sizes, next.listTop, height, padding.current);
    if (firstThere >= 0) service.requestWindow(key, firstThere, lastThere);
    if (next.scrollTop === scrollTop) {
      setView(next);
      return;
    }
    // Into another page: the list is drawn where it shows the same text from the new scroll
    // position before the element moves there.
    flushSync(() => setView(next));
    element.scrollTop += next.scrollTop - scrollTop;
  };

  const html = useBlockHtml(service, key, waiting ? -1 : first, waiting ? -1 : last);

  // The windows whose blocks without text the sizes hold already: such blocks (a long HTML run's,
  // joined into its first) take no room from when they are read, so that no blank stretch stands
  // where a run was estimated above the blocks in view.
  const sizedWindows = useRef<{ sizes: BlockSizes | null; windows: WeakSet<TextWindow> }>({ sizes: null, windows: new WeakSet() });
  const emptyBlocksOfNewWindows = (): number[] => {
    if (sizedWindows.current.sizes !== sizes) sizedWindows.current = { sizes, windows: new WeakSet() };
    const { windows } = sizedWindows.current;
    const blocks: number[] = [];
    for (const window of state.windows) {
      if (windows.has(window)) continue;
      windows.add(window);
      for (const block of service.emptyBlocksIn(key, window)) blocks.push(block);
    }
    return blocks;
  };

  useLayoutEffect(() => {
    const element = scrollRef.current;
    const layer = layerRef.current;
    if (!sizes || !element || !layer) return;
    const emptyLoaded = emptyBlocksOfNewWindows();
    html.forEach((blockHtml, at) => {
      if (blockHtml === null && service.isLoaded(key, first + at) && service.htmlReady(key, first + at)) emptyLoaded.push(first + at);
    });
    const { listTop, height } = viewRef.current;
    const atEnd = listTop > 0 && listTop >= sizes.total() - height - 0.5;
    const shift = setMeasuredSizes(sizes, measuredHeights(layer, measure, emptyLoaded), listTop);
    if (shift === null) return;
    // Blocks above the screen changing size would move the text under the reader: keep it still;
    // a view at the list's end stays there.
    moveTo(atEnd ? sizes.total() - height : listTop + shift);
  });

  // A cut paragraph's piece whose last drawn line is not full ends a line earlier, once: the width
  // model that cut it and the engine's lines differ (its fonts, its line-breaking rules).
  useLayoutEffect(() => {
    const layer = layerRef.current;
    if (!layer) return;
    for (const element of layer.children) {
      if (!(element instanceof HTMLElement) || !element.classList.contains("text-node-vblock--has-next")) continue;
      const block = Number(element.dataset.block);
      const last = element.lastElementChild;
      const text = service.textAt(key, block);
      if (last?.tagName !== "P" || text === null || !service.startsLineOf(key, block + 1)) continue;
      const line = lastDrawnLine(last);
      service.moveCutBack(key, block, line && !line.full && text.endsWith(line.text) ? line.text.length : 0);
    }
  });

  const total = sizes?.total() ?? 0;
  const origin = waiting ? 0 : layerTop(sizes!, first);

  const note = encodingNote(state.encoding);
  return (
    <>
      {note && (
        <div className={`large-text__note large-text__note--${state.encoding === "other" ? "warning" : "info"}`} role="note">
          {note}
        </div>
      )}
      <div
        ref={scrollRef}
        className={`large-text${className ? ` ${className}` : ""}`}
        style={style}
        onScroll={onScroll}
        onDoubleClick={onDoubleClick}
        {...{ [TEXT_KEY_ATTRIBUTE]: key }}
        {...props.scrollAttributes}
      >
        {waiting ? (
          <Placeholder state={state} />
        ) : (
          <div className="large-text__track" style={{ height: trackHeight(total) }}>
            {/* One layer holds the drawn blocks, placed where its part of the list shows from the
                scroll position. A block without text draws nothing, so it gets no element: a jump's
                first frame lays out only the blocks it shows. */}
            <div ref={layerRef} className="large-text__layer" style={{ top: origin - view.listTop + view.scrollTop }}>
              {html.map((blockHtml, at) =>
                blockHtml ? (
                  <Block
                    key={`${md5}:${first + at}`}
                    block={first + at}
                    top={sizes!.offsetOf(first + at) - origin}
                    html={blockHtml}
                    className={blockClass(service, key, first + at)}
                    openedDetails={openedDetails}
                  />
                ) : null,
              )}
            </div>
          </div>
        )}
      </div>
    </>
  );
}
