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
  /** In the layer's units: unscaled, from the layer's top. */
  top: number;
  html: string;
  className: string;
}

const Block = memo(function Block({ block, top, html, className }: BlockProps) {
  return <div className={className} data-block={block} style={{ top }} dangerouslySetInnerHTML={{ __html: html }} />;
});

/** Unscaled height a layer of blocks may reach from its top: well within the engine's coordinate range. */
const LAYER_SPAN = 1 << 20;

/**
 * Where the layer holding the drawn blocks lies in the list, from the first drawn block: on a grid,
 * so that a scroll of a few blocks moves no block within it.
 */
function layerTop(sizes: BlockSizes, first: number, scale: number): number {
  const step = LAYER_SPAN * scale;
  return Math.floor(sizes.offsetOf(first) / step) * step;
}

/** Heights of the drawn blocks that show text, all read before any is set, so the engine lays out once. */
function drawnHeights(layer: HTMLElement, measure: (element: HTMLElement) => number): [number, number][] {
  const heights: [number, number][] = [];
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

export function LargeTextView({ md5, path, fontSize, className, style, onDoubleClick, service = pageLargeTexts, contentWidth, measure = drawnHeightOf }: LargeTextViewProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const layerRef = useRef<HTMLDivElement>(null);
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
    const layer = layerRef.current;
    if (!sizes || !element || !layer) return;
    const shift = setMeasuredSizes(sizes, drawnHeights(layer, measure), element.scrollTop);
    if (shift === null) return;
    // Blocks above the screen changing size would move the text under the reader: keep it still.
    if (shift !== 0) element.scrollTop += shift;
    remeasured();
  });

  const waiting = !sizes || sizes.count === 0 || (!service.hasWindow(key) && service.cuStartAt(key, first) === null);
  const html = useBlockHtml(service, key, waiting ? -1 : first, waiting ? -1 : last);
  const origin = waiting ? 0 : layerTop(sizes!, first, scale);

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
        <div className="large-text__track" style={{ height: sizes!.total() }}>
          {/* Blocks are laid out at the list's width and shrunk from their top left corners; one
              transform for all of them draws the same as one per block, with one layer instead of
              hundreds. A block without text draws nothing, so it gets no element: a jump's first
              frame lays out only the blocks it shows. */}
          <div ref={layerRef} className="large-text__layer" style={scale === 1 ? { top: origin } : { top: origin, transform: `scale(${scale})` }}>
            {html.map((blockHtml, at) =>
              blockHtml ? (
                <Block
                  key={`${md5}:${first + at}`}
                  block={first + at}
                  top={(sizes!.offsetOf(first + at) - origin) / scale}
                  html={blockHtml}
                  className={blockClass(service, key, first + at)}
                />
              ) : null,
            )}
          </div>
        </div>
      )}
    </div>
  );
}
