// The row of playback controls under a video, on a canvas node ("node") or in the player window.

import type { PointerEvent } from "react";
import type { VideoPlayer } from "./useVideoPlayer";

export type FrameGrabPosition = "current" | "first" | "last";

/** The video node's trimming, drawn by the bar in trim mode. */
export interface TrimControls {
  mode: boolean;
  /** Seconds. */
  start: number;
  end: number;
  trimming: boolean;
  onToggle(): void;
  /** A press on the progress bar in trim mode (its thumbs and range are the trim's). */
  onBarPress(event: PointerEvent<HTMLElement>, bar: HTMLElement): void;
  onSave(): void;
}

export interface FrameGrabControls {
  onGrab(position: FrameGrabPosition): void;
}

export interface PlayerBarProps {
  player: VideoPlayer;
  variant?: "node" | "fullscreen";
  isFullscreen: boolean;
  onToggleFullscreen(): void;
  trim?: TrimControls;
  frameGrab?: FrameGrabControls;
}

export function PlayerBar(_props: PlayerBarProps) {
  return null;
}
