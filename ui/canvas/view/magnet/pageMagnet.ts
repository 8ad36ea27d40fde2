// The page's one magnetic field, over the shown canvas's viewport. Handles register through a ref.

import { createMagnetField, type MagnetEnvironment } from "./magnetField";

type ViewportSource = ReturnType<MagnetEnvironment["viewport"]>;

const RESTING: ViewportSource = { x: 0, y: 0, zoom: 1, originX: 0, originY: 0 };
let viewportSource: (() => ViewportSource) | null = null;

export const pageMagnetField = createMagnetField({
  viewport: () => viewportSource?.() ?? RESTING,
  nextFrame: (callback) => void requestAnimationFrame(callback),
});

/** The shown canvas tells where its viewport is; null when it goes. */
export function setMagnetViewport(source: (() => ViewportSource) | null): void {
  viewportSource = source;
}

/** A handle's ref: registered while it is rendered. */
export function magnetHandleRef(element: HTMLDivElement | null): (() => void) | undefined {
  return element ? pageMagnetField.register(element) : undefined;
}
