// Whether the mouse has rested anywhere in the window for a while (the player hides its bar then).

import { useEffect, useState } from "react";

export function usePointerIdle(delayMs: number): boolean {
  const [idle, setIdle] = useState(false);
  useEffect(() => {
    let timer = setTimeout(() => setIdle(true), delayMs);
    const onMove = () => {
      setIdle(false);
      clearTimeout(timer);
      timer = setTimeout(() => setIdle(true), delayMs);
    };
    window.addEventListener("mousemove", onMove, true);
    return () => {
      clearTimeout(timer);
      window.removeEventListener("mousemove", onMove, true);
    };
  }, [delayMs]);
  return idle;
}
