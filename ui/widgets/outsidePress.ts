// Closing a popup when the user presses anywhere outside it.

import { useEffect, useRef, type RefObject } from "react";

type MaybeElement = Element | null | undefined;

/** Installs the listener; answers the function that removes it. */
export function listenForOutsidePress(
  getElements: () => readonly MaybeElement[],
  dismiss: (event: PointerEvent) => void,
  ignoreSelector?: string,
): () => void {
  const onPointerDown = (event: PointerEvent) => {
    const target = event.target;
    if (!(target instanceof Node)) return;
    if (getElements().some((element) => element?.contains(target))) return;
    if (ignoreSelector && target instanceof Element && target.closest(ignoreSelector)) return;
    dismiss(event);
  };
  document.addEventListener("pointerdown", onPointerDown, true);
  return () => document.removeEventListener("pointerdown", onPointerDown, true);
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
