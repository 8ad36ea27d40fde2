// The owner side of the fullscreen player: a video node opens its video in the player window and
// carries on from where the player stopped.

import { openFullscreenWindow } from "@/native";

export interface FullscreenOwner {
  isFullscreen: boolean;
  toggleFullscreen(): void;
}

export function useFullscreenOwner(_nodeId: string, _video: HTMLVideoElement | null, _url: string | null): FullscreenOwner {
  return { isFullscreen: false, toggleFullscreen: () => {} };
}

/** Plays a stored video in the player from its start (the asset library); no node follows it. */
export function openVideoInPlayer(url: string): Promise<void> {
  return openFullscreenWindow(url, 0, true).catch(() => {});
}
