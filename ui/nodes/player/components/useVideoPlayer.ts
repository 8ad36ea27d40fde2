// The playback state of one video element and the handlers its player bar calls.

import type { PointerEventHandler, WheelEvent } from "react";

export interface VideoPlayerState {
  playing: boolean;
  muted: boolean;
  currentTime: number;
  /** Seconds; 0 until known. */
  duration: number;
  /** 0 to 1. */
  volume: number;
  volumeShown: boolean;
}

export interface VideoPlayer {
  state: VideoPlayerState;
  togglePlay(): void;
  toggleMute(): void;
  setShownTime(seconds: number): void;
  /** Press on the progress bar: a seek drag. */
  seekPress: PointerEventHandler<HTMLElement>;
  /** Press on the volume track: a volume drag. */
  volumePress: PointerEventHandler<HTMLElement>;
  showVolume(): void;
  hideVolume(): void;
  volumeWheel(event: WheelEvent): void;
}

export interface VideoPlayerOptions {
  /** Whether a Space tap toggles this video (its node is selected; always in the player). */
  selected: boolean;
}

const idle: VideoPlayerState = { playing: false, muted: false, currentTime: 0, duration: 0, volume: 1, volumeShown: false };
const nothing = () => {};

export function useVideoPlayer(_video: HTMLVideoElement | null, _url: string | null, _options: VideoPlayerOptions): VideoPlayer {
  return {
    state: idle,
    togglePlay: nothing,
    toggleMute: nothing,
    setShownTime: nothing,
    seekPress: nothing,
    volumePress: nothing,
    showVolume: nothing,
    hideVolume: nothing,
    volumeWheel: nothing,
  };
}
