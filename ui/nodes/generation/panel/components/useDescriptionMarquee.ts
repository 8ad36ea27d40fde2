// Slides an option's overflowing description into view while the option is hovered or focused:
// a hover starts it after a pause, focus at once. An option's overflow is measured when it is first
// about to slide in an opening, so that opening a list of hundreds measures none of them.

import { useCallback, useEffect, useRef, useState, type CSSProperties, type RefObject } from "react";
import { MARQUEE_HOVER_DELAY_MS, marqueeSlide, movedBeyond } from "../model/marquee";
import { prefersReducedMotion } from "@/widgets";


export interface MarqueeHandlers {
  onPointerEnter: (event: { clientX: number; clientY: number }) => void;
  onPointerMove: (event: { clientX: number; clientY: number }) => void;
  onPointerLeave: () => void;
  onFocus: () => void;
  onBlur: () => void;
}

/** `listRef` holds elements with `data-marquee-id` around the text that may overflow. */
export function useDescriptionMarquee(listRef: RefObject<HTMLElement | null>, open: boolean) {
  const overflows = useRef(new Map<string, number>());
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const armedAt = useRef<{ x: number; y: number } | null>(null);
  const [sliding, setSliding] = useState<string | null>(null);

  const stopTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };

  useEffect(() => {
    if (!open) {
      overflows.current.clear();
      setSliding(null);
      return;
    }
    return stopTimer;
  }, [open]);

  const overflowOf = useCallback(
    (id: string) => {
      let overflow = overflows.current.get(id);
      if (overflow === undefined) {
        const box = [...(listRef.current?.querySelectorAll<HTMLElement>("[data-marquee-id]") ?? [])].find((b) => b.dataset.marqueeId === id);
        overflow = box ? box.scrollWidth - box.clientWidth : 0;
        overflows.current.set(id, overflow);
      }
      return overflow;
    },
    [listRef],
  );

  const start = useCallback(
    (id: string) => {
      if (!prefersReducedMotion() && marqueeSlide(overflowOf(id))) setSliding(id);
    },
    [overflowOf],
  );

  const arm = useCallback(
    (id: string, at: { x: number; y: number }) => {
      stopTimer();
      armedAt.current = at;
      timer.current = setTimeout(() => start(id), MARQUEE_HOVER_DELAY_MS);
    },
    [start],
  );

  const stop = useCallback((id: string) => {
    stopTimer();
    armedAt.current = null;
    setSliding((current) => (current === id ? null : current));
  }, []);

  const handlers = useCallback(
    (id: string): MarqueeHandlers => ({
      onPointerEnter: (event) => arm(id, { x: event.clientX, y: event.clientY }),
      onPointerMove: (event) => {
        const at = { x: event.clientX, y: event.clientY };
        if (armedAt.current && timer.current !== null && movedBeyond(armedAt.current, at)) arm(id, at);
      },
      onPointerLeave: () => stop(id),
      onFocus: () => {
        stopTimer();
        start(id);
      },
      onBlur: () => stop(id),
    }),
    [arm, start, stop],
  );

  const textStyle = useCallback(
    (id: string): CSSProperties | undefined => {
      const slide = sliding === id ? marqueeSlide(overflows.current.get(id) ?? 0) : null;
      if (!slide) return undefined;
      return { transform: `translateX(-${slide.distance}px)`, transition: `transform ${slide.durationMs}ms linear` };
    },
    [sliding],
  );

  return { handlers, textStyle };
}
