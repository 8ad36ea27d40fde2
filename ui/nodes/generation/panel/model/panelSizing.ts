// The panel's width and scale: one size on screen at zoom 1 and above, shrinking below zoom 1 to no
// less than 0.8 of it.

import type { GenerationKind } from "./kinds";

const BASE_WIDTH = 436;
const MIN_SCALE = 0.8;
const MAX_WIDTH = 691.2;

const NODE_WIDTHS: Readonly<Record<GenerationKind, number>> = { image: 480, video: 416, audio: 240 };

export interface PanelSize {
  /** Width in canvas pixels before scaling. */
  width: number;
  /** Scale about the panel's top centre. */
  scale: number;
}

export function panelSize(kind: GenerationKind, zoom: number, nodeWidth?: unknown): PanelSize {
  const z = Number.isFinite(zoom) && zoom > 0 ? zoom : 1;
  const given = kind === "video" && typeof nodeWidth === "number" ? nodeWidth : NODE_WIDTHS[kind];
  const w = Number.isFinite(given) && given >= BASE_WIDTH ? given : BASE_WIDTH;
  const r = w * Math.min(1, z);
  const i = Math.min(1, Math.max(MIN_SCALE, r / BASE_WIDTH));
  const a = Math.max(r, BASE_WIDTH * i);
  return { width: (Math.min(a * 1.2, MAX_WIDTH) * 1.1) / i, scale: i / z };
}
