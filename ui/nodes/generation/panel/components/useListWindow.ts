// Draws only the rows of a long scrolled list that are in view (and a margin): the list's scroll
// position is read on every scroll, and its height once it is drawn. The rows drawn change only
// when the view nears the edge of what is drawn, so that most scroll steps draw nothing anew.

import { useCallback, useLayoutEffect, useMemo, useState, type RefObject } from "react";
import { coversView, listWindow, rowTops, type ListWindow } from "../model/listWindow";

/** Drawn beyond the view on either side, so that Tab and the arrow keys find the next row drawn. */
const MARGIN_PX = 480;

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
  const [shown, setShown] = useState(() => listWindow(tops, 0, viewHeight, MARGIN_PX));
  const viewOf = useCallback(() => {
    const [list, rows] = [listRef.current, rowsRef.current];
    if (!list || !rows) return { top: 0, height: viewHeight };
    return { top: Math.max(0, list.scrollTop - rows.offsetTop), height: list.clientHeight || viewHeight };
  }, [listRef, rowsRef, viewHeight]);
  const onScroll = useCallback(() => {
    const { top, height } = viewOf();
    setShown((last) => (coversView(tops, last, top, height, MARGIN_PX / 2) ? last : listWindow(tops, top, height, MARGIN_PX)));
  }, [tops, viewOf]);
  useLayoutEffect(() => {
    const { top, height } = open ? viewOf() : { top: 0, height: viewHeight };
    setShown(listWindow(tops, top, height, MARGIN_PX));
  }, [open, tops, viewOf, viewHeight]);
  return { shown, onScroll };
}
