// Tiles and rows load their pictures, metadata and waveforms only once they come near the visible
// part of the library's scrolled body.

import { createContext, useContext, useEffect, useState, type RefObject } from "react";

export const NEAR_MARGIN_PX = 600;

/** The scrolled element the library's tiles and rows lie in. */
export const ScrollRootContext = createContext<Element | null>(null);

/** Turns true once the element comes within 600 px above or below the visible area, and stays so. */
export function useNearViewport(ref: RefObject<Element | null>): boolean {
  const root = useContext(ScrollRootContext);
  const [near, setNear] = useState(false);
  useEffect(() => {
    const element = ref.current;
    if (near || !element) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (!entries.some((entry) => entry.isIntersecting)) return;
        observer.disconnect();
        setNear(true);
      },
      { root, rootMargin: `${NEAR_MARGIN_PX}px 0px` },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref, root, near]);
  return near;
}
