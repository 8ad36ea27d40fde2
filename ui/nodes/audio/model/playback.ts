// The audio node's compact player: what it shows and where a press on the waveform seeks to.

import { formatMediaTime } from "../../player";

/** The element's duration once known, else the waveform's, else 0. */
export function shownDuration(elementDuration: number | null, waveformDuration: number | null | undefined): number {
  for (const value of [elementDuration, waveformDuration]) {
    if (typeof value === "number" && Number.isFinite(value) && value > 0) return value;
  }
  return 0;
}

export function timeLabel(position: number, duration: number): string {
  return `${formatMediaTime(position)} / ${formatMediaTime(duration)}`;
}

/** The pointer's horizontal fraction of the area, held within 0 and 1. */
export function pointerFraction(clientX: number, area: { left: number; width: number }): number {
  if (!(area.width > 0)) return 0;
  return Math.min(1, Math.max(0, (clientX - area.left) / area.width));
}
