// Shown at once, hidden a moment after the pointer leaves, unless it comes back meanwhile (the bar's
// volume slider and frame-grab menu, which the pointer must be able to reach).

import { useEffect, useMemo, useRef } from "react";

export interface DelayedHide {
  show(): void;
  hide(): void;
  hideNow(): void;
}

/** `setShown` must be stable. */
export function useDelayedHide(delayMs: number, setShown: (shown: boolean) => void): DelayedHide {
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  return useMemo(() => {
    const settle = (shown: boolean) => {
      clearTimeout(timer.current);
      setShown(shown);
    };
    return {
      show: () => settle(true),
      hide() {
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setShown(false), delayMs);
      },
      hideNow: () => settle(false),
    };
  }, [delayMs, setShown]);
}
