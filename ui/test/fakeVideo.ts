// A video element whose playback the test controls: happy-dom plays nothing, so paused, ended,
// duration and the current time are plain values here, and play() and pause() fire their events.

import { vi } from "vitest";

export interface FakeVideoSetup {
  playing?: boolean;
  ended?: boolean;
  /** Seconds; NaN while unknown. */
  duration?: number;
  currentTime?: number;
  /** play() is refused (autoplay rules, a file that cannot play). */
  refusePlay?: boolean;
}

export type FakeVideo = HTMLVideoElement & {
  play: ReturnType<typeof vi.fn<() => Promise<void>>>;
  pause: ReturnType<typeof vi.fn<() => void>>;
};

export function fakeVideo({ playing = false, ended = false, duration = 100, currentTime = 0, refusePlay = false }: FakeVideoSetup = {}): FakeVideo {
  const video = document.createElement("video");
  const media = { paused: !playing, ended, duration, currentTime };
  Object.defineProperties(video, {
    paused: { get: () => media.paused },
    ended: { get: () => media.ended },
    duration: { get: () => media.duration, set: (value: number) => (media.duration = value) },
    currentTime: {
      get: () => media.currentTime,
      set: (value: number) => {
        media.currentTime = value;
        media.ended = false;
      },
    },
    play: {
      value: vi.fn(() => {
        if (refusePlay) return Promise.reject(new DOMException("refused", "NotAllowedError"));
        media.paused = false;
        video.dispatchEvent(new Event("play"));
        return Promise.resolve();
      }),
    },
    pause: {
      value: vi.fn(() => {
        if (media.paused) return;
        media.paused = true;
        video.dispatchEvent(new Event("pause"));
      }),
    },
  });
  return video as FakeVideo;
}
