// Tiles and rows load their pictures, posters and waveforms only once they come near the visible
// part of the library's scrolled body.

import { createContext, useContext, useEffect, useState, type RefObject } from "react";

export const NEAR_MARGIN_PX = 600;

/** The scrolled element the library's tiles and rows lie in. */
export const ScrollRootContext = createContext<Element | null>(null);

/** Turns true once the element comes within 600 px above or below the visible area, and stays so. */
export function useNearViewport(ref: RefObject<Element | null>): boolean {
  return useNearness(ref, true);
}

/** Whether the element lies within 600 px above or below the visible area now: false again once it has left. */
export function useNearNow(ref: RefObject<Element | null>): boolean {
  return useNearness(ref, false);
}

function useNearness(ref: RefObject<Element | null>, stays: boolean): boolean {
  const root = useContext(ScrollRootContext);
  const [near, setNear] = useState(false);
  const settled = stays && near;
  useEffect(() => {
    const element = ref.current;
    if (settled || !element) return;
    const observer = new IntersectionObserver(
      (entries) => {
        // One element is watched: its latest entry tells where it stands.
        const latest = entries.at(-1);
        if (latest) setNear(latest.isIntersecting);
      },
      { root, rootMargin: `${NEAR_MARGIN_PX}px 0px` },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref, root, settled]);
  return near;
}
