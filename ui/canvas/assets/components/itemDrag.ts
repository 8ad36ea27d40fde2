// Pressing an item and moving the pointer more than 5 px drags it; the secondary button cancels.

import { pointerDragHandler, type PointerPress } from "@/widgets";

export const DRAG_THRESHOLD_PX = 5;

export interface ItemDragHandlers {
  onStart(x: number, y: number): void;
  onMove(x: number, y: number): void;
  onDrop(x: number, y: number): void;
  onCancel(): void;
}

/** Follows one primary press of an item until its release. */
export function followItemPress(press: PointerPress, handlers: ItemDragHandlers): void {
  let origin = { x: 0, y: 0 };
  let dragging = false;
  pointerDragHandler(
    {
      start: (event) => {
        origin = { x: event.clientX, y: event.clientY };
      },
      move: (event) => {
        if (!dragging) {
          if (Math.hypot(event.clientX - origin.x, event.clientY - origin.y) <= DRAG_THRESHOLD_PX) return;
          dragging = true;
          handlers.onStart(event.clientX, event.clientY);
        }
        handlers.onMove(event.clientX, event.clientY);
      },
      end: (event, cancelled) => {
        if (!dragging) return;
        if (cancelled || !event) handlers.onCancel();
        else handlers.onDrop(event.clientX, event.clientY);
      },
    },
    { cancelOnSecondaryButton: true },
  )(press);
}
