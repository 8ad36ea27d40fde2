// A file-backed text of any size as a list of its blocks: only the blocks on screen are drawn, only
// their bytes are read, and blocks not yet drawn are sized from the index's counts.

import { memo, useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState, useSyncExternalStore, type CSSProperties, type MouseEvent, type UIEvent } from "react";
import { blockEstimate, heightScale } from "../model/blockHeights";
import type { BlockIndex } from "../model/blockIndex";
import { createIndexedSizes, createUniformSizes, setMeasuredSizes, type BlockSizes } from "../model/blockSizes";
import { useContentLayout } from "../../markdown";
import { displayKey, type LargeTextService, type TextState } from "../store/largeTextService";
import { pageLargeTexts } from "../wiring/pageLargeTexts";
import { useBlockHtml } from "./useBlockHtml";
import "./largeText.css";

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
   * A drawn block's height in list units: as drawn, its own scale included, less any zoom of the
   * view around it (e.g. divided by the canvas zoom); its client rectangle's height by default.
   */
  measure?: (element: HTMLElement) => number;
}

function useTextState(service: LargeTextService, key: string): TextState {
  return useSyncExternalStore(
    (listener) => service.subscribe(key, listener),
    () => service.getState(key),
  );
}

function sizesFor(index: BlockIndex, layout: { contentWidth: number; fontSize: number }): BlockSizes {
  const scale = heightScale(index, layout);
  return index.summary
    ? createUniformSizes(index.count, blockEstimate(index, 0, layout) * scale)
    : createIndexedSizes(index.count, (block) => blockEstimate(index, block, layout) * scale);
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

/** The first and last block in a view of `height` from `top`; -1 for a list without blocks. */
function visibleBlocks(sizes: BlockSizes, top: number, height: number): [number, number] {
  if (sizes.count === 0) return [-1, -1];
  return [sizes.blockAt(top), sizes.blockAt(top + Math.max(0, height - 1))];
}

const drawnHeightOf = (element: HTMLElement) => element.getBoundingClientRect().height;

interface BlockProps {
  block: number;
  top: number;
  scale: number;
  html: string | null;
  className: string;
}

const Block = memo(function Block({ block, top, scale, html, className }: BlockProps) {
  // Laid out at the list's width, as its estimate was, and shrunk from its top left corner.
  const style: CSSProperties = scale === 1 ? { top } : { top, transform: `scale(${scale})`, transformOrigin: "0 0" };
  return <div className={className} data-block={block} style={style} dangerouslySetInnerHTML={{ __html: html ?? "" }} />;
});

/** Heights of the drawn blocks that show text, all read before any is set, so the engine lays out once. */
function drawnHeights(track: HTMLElement, measure: (element: HTMLElement) => number): [number, number][] {
  const heights: [number, number][] = [];
  for (const element of track.children) {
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

export function LargeTextView({ md5, path, fontSize, className, style, onDoubleClick, service = pageLargeTexts, contentWidth, measure = drawnHeightOf }: LargeTextViewProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const trackRef = useRef<HTMLDivElement>(null);
  const layout = useContentLayout(scrollRef, fontSize, contentWidth);
  const key = displayKey(md5, layout);
  const state = useTextState(service, key);
  const [viewport, setViewport] = useState({ top: 0, height: 0 });
  const [, remeasured] = useReducer((n: number) => n + 1, 0);

  useEffect(() => {
    if (!md5 || !path || layout.contentWidth <= 0) return;
    return service.use({ md5, path, layout });
  }, [service, md5, path, key]); // eslint-disable-line react-hooks/exhaustive-deps -- the key holds the layout

  const index = state.index;
  const sizes = useMemo(() => (index && layout.contentWidth > 0 ? sizesFor(index, layout) : null), [index, layout]);
  const scale = index && layout.contentWidth > 0 ? heightScale(index, layout) : 1;

  useLayoutEffect(() => {
    const element = scrollRef.current;
    if (!element) return;
    const read = () => setViewport({ top: element.scrollTop, height: element.clientHeight });
    read();
    const observer = new ResizeObserver(read);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const [first, last] = sizes ? visibleBlocks(sizes, viewport.top, viewport.height) : [-1, -1];

  // Before the frame is drawn, so that the text is being read while it is.
  useLayoutEffect(() => {
    if (first >= 0) service.requestWindow(key, first, last);
  }, [service, key, first, last, state.index]);

  const onScroll = (event: UIEvent<HTMLDivElement>) => {
    const { scrollTop, clientHeight } = event.currentTarget;
    // A jump's blocks are asked for at once, not after the frame that first shows the list there.
    if (sizes) {
      const [firstThere, lastThere] = visibleBlocks(sizes, scrollTop, clientHeight);
      if (firstThere >= 0) service.requestWindow(key, firstThere, lastThere);
    }
    setViewport({ top: scrollTop, height: clientHeight });
  };

  useLayoutEffect(() => {
    const element = scrollRef.current;
    const track = trackRef.current;
    if (!sizes || !element || !track) return;
    const shift = setMeasuredSizes(sizes, drawnHeights(track, measure), element.scrollTop);
    if (shift === null) return;
    // Blocks above the screen changing size would move the text under the reader: keep it still.
    if (shift !== 0) element.scrollTop += shift;
    remeasured();
  });

  const waiting = !sizes || sizes.count === 0 || (!service.hasWindow(key) && service.cuStartAt(key, first) === null);
  const html = useBlockHtml(service, key, waiting ? -1 : first, waiting ? -1 : last);

  return (
    <div
      ref={scrollRef}
      className={`large-text${className ? ` ${className}` : ""}`}
      style={style}
      onScroll={onScroll}
      onDoubleClick={onDoubleClick}
    >
      {waiting ? (
        <Placeholder state={state} />
      ) : (
        <div ref={trackRef} className="large-text__track" style={{ height: sizes!.total() }}>
          {html.map((blockHtml, at) => (
            <Block
              key={`${md5}:${first + at}`}
              block={first + at}
              top={sizes!.offsetOf(first + at)}
              scale={scale}
              html={blockHtml}
              className={blockClass(service, key, first + at)}
            />
          ))}
        </div>
      )}
    </div>
  );
}
