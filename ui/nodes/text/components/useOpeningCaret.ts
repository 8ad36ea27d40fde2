// An editor opened on a text gets the focus with its caret where the user double-clicked.

import { useLayoutEffect, type RefObject } from "react";
import { areaOffset } from "@/kit";

/** Focuses the area once, when it opens, with the caret at `caret` of `initial` (its end when null). */
export function useOpeningCaret(ref: RefObject<HTMLTextAreaElement | null>, initial: string, caret: number | null): void {
  useLayoutEffect(() => {
    const area = ref.current;
    if (!area) return;
    area.focus();
    // The caret counts the text's own units; the area holds a line end of two as one.
    const at = areaOffset(initial, caret === null ? initial.length : Math.min(initial.length, Math.max(0, caret)));
    area.setSelectionRange(at, at);
  }, []); // eslint-disable-line react-hooks/exhaustive-deps -- placed once, when the editor opens
}
