/** Default and estimated node sizes, in canvas units. */

export interface Size {
  width: number;
  height: number;
}

/** Sizes kept in the data of each type when a document lacks them. */
export const DEFAULT_DATA_SIZES: Readonly<Record<string, Size>> = {
  text: { width: 437, height: 169 },
  image: { width: 480, height: 270 },
  video: { width: 416, height: 234 },
  audio: { width: 240, height: 80 },
};

/** Outer sizes including title bars and panels, for centring a new node on a point. */
const ESTIMATED_SIZES: Readonly<Record<string, Size>> = {
  text: { width: 437, height: 169 },
  image: { width: 480, height: 298 },
  video: { width: 416, height: 262 },
  audio: { width: 240, height: 227 },
};

const FALLBACK_ESTIMATE: Size = { width: 150, height: 50 };

export function estimatedSize(type: string): Size {
  return ESTIMATED_SIZES[type] ?? FALLBACK_ESTIMATE;
}

export const TEXT_MIN_SIZE: Size = { width: 60, height: 40 };
export const GROUP_MIN_SIZE: Size = { width: 120, height: 60 };

/** A group resize never goes below the group's minimum size. */
export function clampGroupSize(size: Size): Size {
  return {
    width: Math.max(GROUP_MIN_SIZE.width, size.width),
    height: Math.max(GROUP_MIN_SIZE.height, size.height),
  };
}
