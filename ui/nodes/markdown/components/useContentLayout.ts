import { useEffect, useState, type RefObject } from "react";
import type { TextLayout } from "../heightEstimate";

/** The body's horizontal padding, which text does not use. */
const BODY_PADDING_PX = 40;
const SETTLE_MS = 200;

/**
 * The text layout of a scrolling element: its width less the padding (or the width its owner gives),
 * and the font size, passed on
 * once they have held for 200 ms (a resize would otherwise start a text state per pixel); the first
 * positive width passes at once.
 */
export function useContentLayout(scrollRef: RefObject<HTMLElement | null>, fontSize: number, fixedWidth?: number): TextLayout {
  const [layout, setLayout] = useState<TextLayout>({ contentWidth: 0, fontSize });

  useEffect(() => {
    const element = scrollRef.current;
    if (!element) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let passed = { contentWidth: 0, fontSize };
    const offer = () => {
      const width = fixedWidth ?? element.clientWidth - BODY_PADDING_PX;
      const next = { contentWidth: Math.round(Math.max(0, width)), fontSize };
      clearTimeout(timer);
      if (next.contentWidth === passed.contentWidth && next.fontSize === passed.fontSize) return;
      const apply = () => {
        passed = next;
        setLayout(next);
      };
      if (passed.contentWidth <= 0 && next.contentWidth > 0) apply();
      else timer = setTimeout(apply, SETTLE_MS);
    };
    offer();
    const observer = new ResizeObserver(offer);
    observer.observe(element);
    return () => {
      clearTimeout(timer);
      observer.disconnect();
    };
  }, [scrollRef, fontSize, fixedWidth]);

  return layout;
}
