// The arithmetic of the bar's controls: where on a track the pointer is, and the volume wheel.

export const VOLUME_WHEEL_STEP = 0.05;

export function clampUnit(value: number): number {
  return Math.min(1, Math.max(0, value));
}

/** How far along a track the pointer is, 0 to 1; null for a track of no length. */
export function fractionAlong(pointer: number, trackStart: number, trackLength: number): number | null {
  if (!(trackLength > 0)) return null;
  return clampUnit((pointer - trackStart) / trackLength);
}

/** The volume after one wheel notch: up (negative delta) raises it, down lowers it. */
export function volumeAfterWheel(volume: number, deltaY: number): number {
  if (deltaY === 0) return volume;
  return clampUnit(volume + (deltaY < 0 ? VOLUME_WHEEL_STEP : -VOLUME_WHEEL_STEP));
}

/** Playing in the sense the player uses: started and not at its end. */
export function isVideoPlaying(video: HTMLVideoElement): boolean {
  return !video.paused && !video.ended;
}

/** The element's duration in seconds, 0 while unknown. */
export function knownDuration(video: HTMLVideoElement): number {
  return Number.isFinite(video.duration) && video.duration > 0 ? video.duration : 0;
}
