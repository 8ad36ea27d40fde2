// The balance as the badge shows it: counted from one known value to the next, or jumping when
// the user prefers reduced motion.

import { useEffect, useRef, useState } from "react";
import { prefersReducedMotion } from "@/widgets";
import { getBalance, onBalanceChange } from "../../wiring/balance";
import { COUNT_UP_MS, countUpValue } from "../model/countUp";


export function useBalanceDisplay(): number | null {
  const [shown, setShown] = useState<number | null>(getBalance);
  const shownRef = useRef(shown);
  shownRef.current = shown;
  useEffect(() => {
    let frame = 0;
    const stop = onBalanceChange((balance) => {
      cancelAnimationFrame(frame);
      const from = shownRef.current;
      if (balance === null || from === null || prefersReducedMotion()) {
        setShown(balance);
        return;
      }
      const started = performance.now();
      const step = (time: number) => {
        const t = (time - started) / COUNT_UP_MS;
        setShown(countUpValue(from, balance, t));
        if (t < 1) frame = requestAnimationFrame(step);
      };
      frame = requestAnimationFrame(step);
    });
    return () => {
      cancelAnimationFrame(frame);
      stop();
    };
  }, []);
  return shown;
}
