// Slides an option's overflowing description into view while the option is hovered or focused:
// overflows are measured once per opening, a hover starts it after a pause, focus at once.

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
    // The list has its layout one frame after it opens.
    const frame = requestAnimationFrame(() => {
      for (const box of listRef.current?.querySelectorAll<HTMLElement>("[data-marquee-id]") ?? []) {
        overflows.current.set(box.dataset.marqueeId!, box.scrollWidth - box.clientWidth);
      }
    });
    return () => {
      cancelAnimationFrame(frame);
      stopTimer();
    };
  }, [open, listRef]);

  const start = useCallback((id: string) => {
    if (!prefersReducedMotion() && marqueeSlide(overflows.current.get(id) ?? 0)) setSliding(id);
  }, []);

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
