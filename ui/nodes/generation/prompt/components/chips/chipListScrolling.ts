// The chip list scrolls sideways: with the wheel, and to bring a newly added chip into view.

import { useEffect, useRef, type RefObject } from "react";
import { prefersReducedMotion } from "@/widgets";

/** The wheel over an overflowing list scrolls it sideways instead of zooming the canvas. */
export function useSidewaysWheel(listRef: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const list = listRef.current;
    if (!list) return;
    const onWheel = (event: WheelEvent) => {
      if (list.scrollWidth <= list.clientWidth) return;
      event.preventDefault();
      event.stopPropagation();
      list.scrollLeft += event.deltaX !== 0 ? event.deltaX : event.deltaY;
    };
    list.addEventListener("wheel", onWheel, { passive: false });
    return () => list.removeEventListener("wheel", onWheel);
  });
}


/** Scrolls the list so that the last chip that was not there before shows. */
export function useNewChipInView(listRef: RefObject<HTMLElement | null>, ids: readonly string[]): void {
  const known = useRef<Set<string> | null>(null);
  const key = ids.join("\n");
  useEffect(() => {
    const before = known.current;
    known.current = new Set(ids);
    const list = listRef.current;
    const fresh = before && list ? ids.filter((id) => !before.has(id)) : [];
    const last = fresh.length > 0 ? list!.querySelector<HTMLElement>(`[data-chip-id="${CSS.escape(fresh[fresh.length - 1]!)}"]`) : null;
    if (!list || !last) return;
    const left = last.offsetLeft;
    const right = left + last.offsetWidth;
    const target = left < list.scrollLeft ? left : right > list.scrollLeft + list.clientWidth ? right - list.clientWidth : null;
    if (target !== null) list.scrollTo({ left: target, behavior: prefersReducedMotion() ? "auto" : "smooth" });
  }, [key]); // eslint-disable-line react-hooks/exhaustive-deps
}
