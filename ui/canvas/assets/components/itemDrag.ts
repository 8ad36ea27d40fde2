// Pressing an item and moving the pointer more than 5 px drags it; the secondary button cancels.

export const DRAG_THRESHOLD_PX = 5;

export interface ItemDragHandlers {
  onStart(x: number, y: number): void;
  onMove(x: number, y: number): void;
  onDrop(x: number, y: number): void;
  onCancel(): void;
}

/** Follows the pointer from a primary press until its release; answers how to stop following. */
export function followItemPress(down: { clientX: number; clientY: number }, handlers: ItemDragHandlers): () => void {
  let dragging = false;
  const stop = () => {
    window.removeEventListener("pointermove", onMove, true);
    window.removeEventListener("pointerup", onUp, true);
    window.removeEventListener("pointerdown", onSecondPress, true);
    window.removeEventListener("pointercancel", onCancel, true);
  };
  const onMove = (event: PointerEvent) => {
    if (!dragging) {
      if (Math.hypot(event.clientX - down.clientX, event.clientY - down.clientY) <= DRAG_THRESHOLD_PX) return;
      dragging = true;
      handlers.onStart(event.clientX, event.clientY);
    }
    handlers.onMove(event.clientX, event.clientY);
  };
  const onUp = (event: PointerEvent) => {
    stop();
    if (dragging) handlers.onDrop(event.clientX, event.clientY);
  };
  const onCancel = () => {
    stop();
    if (dragging) handlers.onCancel();
  };
  const onSecondPress = (event: PointerEvent) => {
    if (event.button !== 2) return;
    event.preventDefault();
    onCancel();
  };
  window.addEventListener("pointermove", onMove, true);
  window.addEventListener("pointerup", onUp, true);
  window.addEventListener("pointerdown", onSecondPress, true);
  window.addEventListener("pointercancel", onCancel, true);
  return stop;
}
