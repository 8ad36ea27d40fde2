// Draws only the rows of a long scrolled list that are in view (and a margin): the list's scroll
// position is read on every scroll, and its height once it is drawn.

import { useCallback, useLayoutEffect, useMemo, useState, type RefObject } from "react";
import { listWindow, rowTops, type ListWindow } from "../model/listWindow";

/** Drawn beyond the view on either side, so that Tab and the arrow keys find the next row drawn. */
const MARGIN_PX = 240;

/**
 * `listRef` is the scrolled element, `rowsRef` the element holding the rows (its offset in the list
 * is what comes before them); `viewHeight` stands in for the list's height until it has one.
 */
export function useListWindow(
  listRef: RefObject<HTMLElement | null>,
  rowsRef: RefObject<HTMLElement | null>,
  heights: readonly number[],
  open: boolean,
  viewHeight: number,
): { shown: ListWindow; onScroll: () => void } {
  const tops = useMemo(() => rowTops(heights), [heights]);
  const [view, setView] = useState({ top: 0, height: viewHeight });
  const onScroll = useCallback(() => {
    const [list, rows] = [listRef.current, rowsRef.current];
    if (!list || !rows) return;
    const top = Math.max(0, list.scrollTop - rows.offsetTop);
    const height = list.clientHeight || viewHeight;
    setView((last) => (last.top === top && last.height === height ? last : { top, height }));
  }, [listRef, rowsRef, viewHeight]);
  useLayoutEffect(() => {
    if (open) onScroll();
    else setView({ top: 0, height: viewHeight });
  }, [open, onScroll, viewHeight]);
  return { shown: listWindow(tops, view.top, view.height, MARGIN_PX), onScroll };
}
