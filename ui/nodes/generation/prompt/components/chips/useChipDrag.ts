// Reordering chips with the pointer: past 5 px a press becomes a drag; a copy follows the pointer,
// a gap shows where the chip would land, and the list scrolls near its edges.

import { useEffect, useMemo, useRef, useState, type RefObject } from "react";
import { pointerDragHandler, type PointerPress } from "@/widgets";
import { DRAG_THRESHOLD_PX, dropPosition, EDGE_SCROLL_PX, EDGE_ZONE_PX, edgeScrollDirection } from "../../model/chipDrag";
import { movedOrder } from "../../model/nodeReferences";

export interface ChipDrag {
  id: string;
  /** Position among the other chips. */
  target: number;
  ghost: { left: number; top: number; width: number; height: number };
}

interface Press {
  id: string;
  x: number;
  y: number;
  offsetX: number;
  offsetY: number;
  width: number;
  height: number;
  dragging: boolean;
  pointerX: number;
  target: number;
}

export interface ChipDragging {
  drag: ChipDrag | null;
  press: (id: string, event: PointerPress & { clientX: number; clientY: number }) => void;
  /** True once for the click that ends a drag. */
  consumeDragClick: () => boolean;
}

function listScale(list: HTMLElement): number {
  return list.offsetWidth > 0 ? list.getBoundingClientRect().width / list.offsetWidth : 1;
}

export function useChipDrag(listRef: RefObject<HTMLElement | null>, ids: readonly string[], onReorder: (ids: string[]) => void): ChipDragging {
  const [drag, setDrag] = useState<ChipDrag | null>(null);
  const pressRef = useRef<Press | null>(null);
  const dragClick = useRef(false);
  const frame = useRef<number | null>(null);
  const latest = useRef({ ids, onReorder });
  latest.current = { ids, onReorder };

  const handler = useMemo(() => {
    const targetAt = (press: Press) => {
      const list = listRef.current;
      if (!list) return 0;
      const others = [...list.querySelectorAll<HTMLElement>("[data-chip-id]")].filter((chip) => chip.dataset.chipId !== press.id);
      return dropPosition(
        others.map((chip) => {
          const rect = chip.getBoundingClientRect();
          return rect.left + rect.width / 2;
        }),
        press.pointerX,
      );
    };
    const show = (press: Press, y: number) => {
      press.target = targetAt(press);
      setDrag({
        id: press.id,
        target: press.target,
        ghost: { left: press.pointerX - press.offsetX, top: y - press.offsetY, width: press.width, height: press.height },
      });
    };
    let lastY = 0;
    const scrollStep = () => {
      const press = pressRef.current;
      const list = listRef.current;
      if (!press?.dragging || !list) return;
      const rect = list.getBoundingClientRect();
      const direction = edgeScrollDirection(press.pointerX, rect.left, rect.right, EDGE_ZONE_PX * listScale(list));
      if (direction !== 0) {
        list.scrollLeft += direction * EDGE_SCROLL_PX;
        show(press, lastY);
      }
      frame.current = requestAnimationFrame(scrollStep);
    };
    return pointerDragHandler({
      start: () => pressRef.current !== null,
      move(event) {
        const press = pressRef.current;
        if (!press) return;
        press.pointerX = event.clientX;
        lastY = event.clientY;
        if (!press.dragging) {
          if (Math.hypot(event.clientX - press.x, event.clientY - press.y) <= DRAG_THRESHOLD_PX) return;
          press.dragging = true;
          frame.current = requestAnimationFrame(scrollStep);
        }
        show(press, event.clientY);
      },
      end(_event, cancelled) {
        const press = pressRef.current;
        pressRef.current = null;
        if (frame.current !== null) cancelAnimationFrame(frame.current);
        frame.current = null;
        if (!press?.dragging) return;
        dragClick.current = true;
        // A click follows the release at once when it comes at all.
        setTimeout(() => (dragClick.current = false));
        setDrag(null);
        const { ids: order, onReorder: reorder } = latest.current;
        if (!cancelled && press.target !== order.indexOf(press.id)) reorder(movedOrder(order, press.id, press.target));
      },
    });
  }, [listRef]);

  useEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );

  return {
    drag,
    press(id, event) {
      const chip = (event.currentTarget as HTMLElement | null)?.closest<HTMLElement>("[data-chip-id]");
      if (!chip || event.button !== 0) return;
      const rect = chip.getBoundingClientRect();
      pressRef.current = {
        id,
        x: event.clientX,
        y: event.clientY,
        offsetX: event.clientX - rect.left,
        offsetY: event.clientY - rect.top,
        width: rect.width,
        height: rect.height,
        dragging: false,
        pointerX: event.clientX,
        target: latest.current.ids.indexOf(id),
      };
      handler(event);
    },
    consumeDragClick() {
      const was = dragClick.current;
      dragClick.current = false;
      return was;
    },
  };
}
