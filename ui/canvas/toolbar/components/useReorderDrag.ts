// Reordering the left toolbar by dragging an item: after 4 px of movement a ghost follows the
// pointer, the item's place moves as a placeholder with the pointer, and the release stores the
// new order. The click that ends a drag does not reach the item.

import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type RefObject } from "react";
import { dropPlace, moveItem, sameLayout, type ToolbarLayout } from "../model/dropPlace";

const DRAG_THRESHOLD_PX = 4;
export const TOOLBAR_ITEM_ATTRIBUTE = "data-toolbar-item";

export interface ToolbarDrag {
  id: string;
  preview: ToolbarLayout;
  /** Where the ghost's top-left corner is drawn. */
  ghost: { x: number; y: number; width: number; height: number };
}

interface Press {
  id: string;
  startX: number;
  startY: number;
  /** The pointer's offset inside the item when it was pressed. */
  grabX: number;
  grabY: number;
  width: number;
  height: number;
  dragging: boolean;
}

export interface ZoneRefs {
  top: RefObject<HTMLDivElement | null>;
  bottom: RefObject<HTMLDivElement | null>;
}

/** The drop place under the pointer, measured on the items as drawn now (the dragged one is a placeholder). */
function previewAt(layout: ToolbarLayout, id: string, zones: ZoneRefs, pointerY: number): ToolbarLayout {
  const top = zones.top.current;
  const bottom = zones.bottom.current;
  if (!top || !bottom) return layout;
  const middlesOf = (zone: HTMLElement) =>
    [...zone.querySelectorAll(`[${TOOLBAR_ITEM_ATTRIBUTE}]`)].map((item) => {
      const rect = item.getBoundingClientRect();
      return rect.top + rect.height / 2;
    });
  const topMiddles = middlesOf(top);
  const zoneSplitY = (top.getBoundingClientRect().bottom + bottom.getBoundingClientRect().top) / 2;
  const place = dropPlace({ middles: [...topMiddles, ...middlesOf(bottom)], topCount: topMiddles.length, zoneSplitY }, pointerY);
  return moveItem(layout, id, place);
}

export function useReorderDrag(layout: ToolbarLayout, zones: ZoneRefs, onReorder: (layout: ToolbarLayout) => void) {
  const [drag, setDrag] = useState<ToolbarDrag | null>(null);
  const dragRef = useRef<ToolbarDrag | null>(null);
  const endRef = useRef<(() => void) | null>(null);
  const current = useRef({ layout, onReorder });
  current.current = { layout, onReorder };

  const show = (next: ToolbarDrag | null) => {
    dragRef.current = next;
    setDrag(next);
  };

  const onPointerDown = useCallback(
    (id: string) => (event: ReactPointerEvent<HTMLElement>) => {
      if (event.button !== 0 || endRef.current) return;
      const rect = event.currentTarget.getBoundingClientRect();
      const press: Press = {
        id,
        startX: event.clientX,
        startY: event.clientY,
        grabX: event.clientX - rect.left,
        grabY: event.clientY - rect.top,
        width: rect.width,
        height: rect.height,
        dragging: false,
      };

      const follow = (x: number, y: number) => {
        const base = dragRef.current?.preview ?? current.current.layout;
        const preview = previewAt(base, id, zones, y);
        show({
          id,
          preview: dragRef.current && sameLayout(dragRef.current.preview, preview) ? dragRef.current.preview : preview,
          ghost: { x: x - press.grabX, y: y - press.grabY, width: press.width, height: press.height },
        });
      };
      const onMove = (move: PointerEvent) => {
        if (!press.dragging) {
          if (Math.hypot(move.clientX - press.startX, move.clientY - press.startY) < DRAG_THRESHOLD_PX) return;
          press.dragging = true;
          // The item becomes a placeholder where it stands before the first drop place is measured.
          show({ id, preview: current.current.layout, ghost: { x: 0, y: 0, width: press.width, height: press.height } });
        }
        follow(move.clientX, move.clientY);
      };
      const onUp = (up: PointerEvent) => {
        const active = dragRef.current;
        // Measured before the placeholder goes.
        const final = press.dragging && active ? previewAt(active.preview, id, zones, up.clientY) : null;
        end();
        if (!final) return;
        swallowNextClick();
        if (!sameLayout(final, current.current.layout)) current.current.onReorder(final);
      };
      const cancel = () => end();
      const end = () => {
        window.removeEventListener("pointermove", onMove);
        window.removeEventListener("pointerup", onUp);
        window.removeEventListener("pointercancel", cancel);
        window.removeEventListener("blur", cancel);
        endRef.current = null;
        show(null);
      };
      window.addEventListener("pointermove", onMove);
      window.addEventListener("pointerup", onUp);
      window.addEventListener("pointercancel", cancel);
      window.addEventListener("blur", cancel);
      endRef.current = end;
    },
    [zones],
  );

  useEffect(() => () => endRef.current?.(), []);

  return { drag, onPointerDown };
}

function swallowNextClick(): void {
  const swallow = (event: MouseEvent) => {
    event.stopPropagation();
    event.preventDefault();
  };
  window.addEventListener("click", swallow, { capture: true, once: true });
  // A release outside the window brings no click; the next real one must go through.
  setTimeout(() => window.removeEventListener("click", swallow, { capture: true }), 0);
}
