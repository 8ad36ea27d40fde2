// A grid of equally tall cards that draws only the rows near the visible part of its scrolling
// container, so a thousand projects cost no more to draw or filter than a screenful.

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";

const CARD_MIN_WIDTH_PX = 240;
const GAP_PX = 16;
const CARD_HEIGHT_PX = 250;
const ROW_PX = CARD_HEIGHT_PX + GAP_PX;
/**
 * Rows this far above and below the visible part are drawn too, so scrolling shows no gaps; more
 * would make every keystroke of a search draw cards that nobody sees.
 */
const OVERSCAN_PX = ROW_PX;

/**
 * Whether the rows beyond the visible part may be drawn: a new list (the first showing, a search
 * keystroke) draws only what is seen, and the rows around it follow two frames later, so the frame
 * that shows the new list draws no card that nobody sees.
 */
function useOverscanAfterNewList(items: readonly unknown[]): boolean {
  const [settled, setSettled] = useState<readonly unknown[] | null>(null);
  useEffect(() => {
    if (settled === items) return;
    let later = 0;
    const next = requestAnimationFrame(() => {
      later = requestAnimationFrame(() => setSettled(items));
    });
    return () => {
      cancelAnimationFrame(next);
      cancelAnimationFrame(later);
    };
  }, [items, settled]);
  return settled === items;
}
/** Before the first measurement (or without layout) the grid assumes a tall window. */
const UNMEASURED_VIEWPORT_PX = 1080;

interface Frame {
  width: number;
  /** The grid's top edge relative to the visible part of the container (negative once scrolled past). */
  top: number;
  viewport: number;
}

export interface CardGridProps<T> {
  items: readonly T[];
  /**
   * A card for the item. Cells are keyed by their place in the list, so a new list (a search
   * keystroke) gives the drawn cards new items instead of building new ones: state that belongs
   * to an item must be keyed or reset by that item inside the card.
   */
  render: (item: T) => ReactNode;
  /**
   * The scrolling container. An element rather than a ref: a parent's ref is attached only after
   * this grid's first layout effect, which would then draw one column until the next measurement.
   */
  scroller: HTMLElement | null;
}

export function CardGrid<T>({ items, render, scroller }: CardGridProps<T>) {
  const grid = useRef<HTMLDivElement>(null);
  const [frame, setFrame] = useState<Frame>({ width: 0, top: 0, viewport: 0 });
  const overscan = useOverscanAfterNewList(items) ? OVERSCAN_PX : 0;

  const measure = useCallback(() => {
    const element = grid.current;
    if (!element || !scroller) return;
    const box = element.getBoundingClientRect();
    const view = scroller.getBoundingClientRect();
    const next = { width: box.width, top: box.top - view.top, viewport: view.height };
    setFrame((current) =>
      current.width === next.width && current.top === next.top && current.viewport === next.viewport ? current : next,
    );
  }, [scroller]);

  // Measured after every drawing as well: the sections above this grid change height with the filters.
  useLayoutEffect(measure);

  useLayoutEffect(() => {
    scroller?.addEventListener("scroll", measure, { passive: true });
    // A window drawn while hidden gets its size only when shown; the grid's own size tells.
    const resized = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    if (grid.current) resized?.observe(grid.current);
    if (scroller) resized?.observe(scroller);
    return () => {
      scroller?.removeEventListener("scroll", measure);
      resized?.disconnect();
    };
  }, [scroller, measure]);

  const columns = Math.max(1, Math.floor((frame.width + GAP_PX) / (CARD_MIN_WIDTH_PX + GAP_PX)));
  const rows = Math.ceil(items.length / columns);
  const viewport = frame.viewport || UNMEASURED_VIEWPORT_PX;
  const clampRow = (row: number) => Math.min(rows, Math.max(0, row));
  const firstRow = clampRow(Math.floor((-frame.top - overscan) / ROW_PX));
  const endRow = clampRow(Math.ceil((-frame.top + viewport + overscan) / ROW_PX));

  return (
    <div ref={grid} className="home-grid" style={{ height: Math.max(0, rows * ROW_PX - GAP_PX) }}>
      <div
        className="home-grid__rows"
        // Moved by `top`, not a transform: a transform would keep a card's open menu under the next grid.
        style={{ top: firstRow * ROW_PX, gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}
      >
        {items.slice(firstRow * columns, endRow * columns).map((item, i) => (
          <div key={firstRow * columns + i} className="home-grid__cell" style={{ height: CARD_HEIGHT_PX }}>
            {render(item)}
          </div>
        ))}
      </div>
    </div>
  );
}
