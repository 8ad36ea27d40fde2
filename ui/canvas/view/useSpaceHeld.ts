import { useEffect, useState } from "react";
import { spaceKey } from "@/widgets";

/** Space is held outside text fields: the canvas pans instead of drawing a selection box. */
export function useSpaceHeld(): boolean {
  const [held, setHeld] = useState(() => spaceKey().isHeld());
  useEffect(() => spaceKey().watchHeld(setHeld), []);
  return held;
}
