// Work that resumes after an await (a text read before its editor opens) asks whether the component
// that began it is still there; what it would open for a component gone is never closed.

import { useCallback, useEffect, useRef } from "react";

export function useStillMounted(): () => boolean {
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  return useCallback(() => mounted.current, []);
}
