// Closing a popup when the user presses anywhere outside it.

import { useEffect, useRef, type RefObject } from "react";

type MaybeElement = Element | null | undefined;

/** A press as the engine reports it: a pointer event, or a mouse event that came without one. */
export type OutsidePress = PointerEvent | MouseEvent;

/**
 * A press's events: its `pointerdown`, then the `mousedown` the engine makes of it. After a right
 * click WebKitGTK reports the next presses as `mousedown` alone (it still counts the right button
 * as held, and a further button of a held pointer makes no `pointerdown`), so a `mousedown` that no
 * `pointerdown` of the same button and point came before is a press of its own.
 */
function pressListener(onPress: (event: OutsidePress) => void): { pointer: (e: PointerEvent) => void; mouse: (e: MouseEvent) => void } {
  let awaited: { button: number; x: number; y: number } | null = null;
  return {
    pointer(event) {
      awaited = event.pointerType === "mouse" ? { button: event.button, x: event.clientX, y: event.clientY } : null;
      onPress(event);
    },
    mouse(event) {
      const same = awaited !== null && awaited.button === event.button && awaited.x === event.clientX && awaited.y === event.clientY;
      awaited = null;
      if (!same) onPress(event);
    },
  };
}

/** Installs the listener; answers the function that removes it. */
export function listenForOutsidePress(
  getElements: () => readonly MaybeElement[],
  dismiss: (event: OutsidePress) => void,
  ignoreSelector?: string,
): () => void {
  const { pointer, mouse } = pressListener((event) => {
    const target = event.target;
    if (!(target instanceof Node)) return;
    if (getElements().some((element) => element?.contains(target))) return;
    if (ignoreSelector && target instanceof Element && target.closest(ignoreSelector)) return;
    dismiss(event);
  });
  document.addEventListener("pointerdown", pointer, true);
  document.addEventListener("mousedown", mouse, true);
  return () => {
    document.removeEventListener("pointerdown", pointer, true);
    document.removeEventListener("mousedown", mouse, true);
  };
}

/**
 * Hook: while enabled, a press outside the elements (and outside anything matching the ignore
 * selector) calls `dismiss`.
 */
export function useDismissOnOutsidePress(
  elements: readonly RefObject<MaybeElement>[],
  dismiss: () => void,
  enabled: boolean,
  ignoreSelector?: string,
): void {
  const latest = useRef({ elements, dismiss });
  latest.current = { elements, dismiss };
  useEffect(() => {
    if (!enabled) return;
    return listenForOutsidePress(
      () => latest.current.elements.map((ref) => ref.current),
      () => latest.current.dismiss(),
      ignoreSelector,
    );
  }, [enabled, ignoreSelector]);
}
