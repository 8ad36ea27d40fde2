/**
 * A node's style as this page writes it: at most a stacking order (a group's lies under the other
 * nodes). The canvas component draws whatever else a style holds, so one from a file or a paste
 * could hide a node (display, opacity, visibility) or size it where no command of the page reaches.
 */

import { isRecord } from "@/kit";
import type { NodeStyle } from "./types";

export interface KeptStyle {
  /** Absent when nothing is kept. */
  style?: NodeStyle;
  /** Whether the style held anything else, or was no style at all. */
  dropped: boolean;
}

export function pageStyle(style: unknown): KeptStyle {
  if (style === undefined) return { dropped: false };
  if (!isRecord(style)) return { dropped: true };
  const { zIndex, ...rest } = style;
  const usable = typeof zIndex === "number" && Number.isFinite(zIndex);
  const dropped = Object.keys(rest).length > 0 || (zIndex !== undefined && !usable);
  return usable ? { style: { zIndex }, dropped } : { dropped };
}
