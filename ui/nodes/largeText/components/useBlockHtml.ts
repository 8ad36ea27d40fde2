import { useEffect, useReducer } from "react";
import type { LargeTextService } from "../store/largeTextService";
import { frameDeadline } from "./frameBudget";

/**
 * The HTML of the blocks `first` to `last` (none for -1) as far as it can be rendered within the
 * frame's budget, from the top of the view down: a screen of short blocks (the lines of a text
 * read in slices) may hold hundreds, and text should show at once. Blocks left over are drawn empty and
 * rendered in the next frames.
 */
export function useBlockHtml(service: LargeTextService, key: string, first: number, last: number): (string | null)[] {
  const [, nextFrame] = useReducer((n: number) => n + 1, 0);
  // Opened only when a block needs rendering: a render of blocks rendered already spends nothing.
  let deadline: number | undefined;
  const html: (string | null)[] = [];
  let pending = false;
  for (let block = first; first >= 0 && block <= last; block++) {
    if (service.htmlReady(key, block) || performance.now() < (deadline ??= frameDeadline())) {
      html.push(service.htmlAt(key, block));
    } else {
      html.push(null);
      pending = true;
    }
  }
  useEffect(() => {
    if (!pending) return;
    const frame = requestAnimationFrame(nextFrame);
    return () => cancelAnimationFrame(frame);
  });
  return html;
}
