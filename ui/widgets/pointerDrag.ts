// Dragging with the pointer captured by the pressed element, so that the drag follows the pointer
// anywhere in the window and ends exactly once.

export interface PointerDragHandlers {
  /** Answers false to refuse the drag. */
  start(event: PointerEvent): boolean | void;
  move(event: PointerEvent): void;
  /** `event` is null when the window lost focus. */
  end(event: PointerEvent | null, cancelled: boolean): void;
}

export interface PointerDragOptions {
  primaryButtonOnly?: boolean;
  /** Pressing the secondary button during the drag cancels it (its context menu is swallowed). */
  cancelOnSecondaryButton?: boolean;
}

/** The press as a React handler or a DOM listener hands it over. */
export interface PointerPress {
  button: number;
  pointerId: number;
  currentTarget: EventTarget | null;
  nativeEvent?: PointerEvent;
  preventDefault(): void;
  stopPropagation(): void;
}

const CONTEXT_MENU_SWALLOW_MS = 500;
const SECONDARY_BUTTON_MASK = 2;

function swallowNextContextMenu(): void {
  const swallow = (event: Event) => {
    event.preventDefault();
    event.stopPropagation();
    stop();
  };
  const timer = setTimeout(() => stop(), CONTEXT_MENU_SWALLOW_MS);
  const stop = () => {
    clearTimeout(timer);
    window.removeEventListener("contextmenu", swallow, true);
  };
  window.addEventListener("contextmenu", swallow, true);
}

/** A pointer-down handler that runs one drag at a time with the given handlers. */
export function pointerDragHandler(
  handlers: PointerDragHandlers,
  { primaryButtonOnly = true, cancelOnSecondaryButton = false }: PointerDragOptions = {},
): (press: PointerPress) => void {
  let running = false;

  return (press) => {
    if (running || (primaryButtonOnly && press.button !== 0)) return;
    const element = press.currentTarget;
    if (!(element instanceof Element)) return;
    const startEvent = press.nativeEvent ?? (press as unknown as PointerEvent);
    if (handlers.start(startEvent) === false) return;
    press.preventDefault();
    press.stopPropagation();
    running = true;
    const pointerId = press.pointerId;
    try {
      element.setPointerCapture(pointerId);
    } catch {
      // A synthetic press has no pointer to capture; the window listeners still follow it.
    }

    const finish = (event: PointerEvent | null, cancelled: boolean) => {
      if (!running) return;
      running = false;
      window.removeEventListener("pointermove", onMove, true);
      window.removeEventListener("pointerup", onUp, true);
      window.removeEventListener("pointercancel", onCancel, true);
      element.removeEventListener("lostpointercapture", onLost);
      window.removeEventListener("blur", onBlur);
      try {
        if (element.hasPointerCapture?.(pointerId)) element.releasePointerCapture(pointerId);
      } catch {
        // Already released with the element.
      }
      handlers.end(event, cancelled);
    };
    const onMove = (event: Event) => {
      const move = event as PointerEvent;
      if (!element.isConnected) {
        finish(move, true);
        return;
      }
      if (cancelOnSecondaryButton && (move.buttons & SECONDARY_BUTTON_MASK) !== 0) {
        swallowNextContextMenu();
        finish(move, true);
        return;
      }
      handlers.move(move);
    };
    const onUp = (event: Event) => finish(event as PointerEvent, false);
    const onCancel = (event: Event) => finish(event as PointerEvent, true);
    // Before the release the capture is lost only when the element goes away.
    const onLost = (event: Event) => finish(event as PointerEvent, true);
    const onBlur = () => finish(null, true);

    // On the window: captured events reach it too, and so do those of a press that could not be captured.
    window.addEventListener("pointermove", onMove, true);
    window.addEventListener("pointerup", onUp, true);
    window.addEventListener("pointercancel", onCancel, true);
    element.addEventListener("lostpointercapture", onLost);
    window.addEventListener("blur", onBlur);
  };
}
