/** The largest natural size a video node is laid out from, before it is scaled down. */
const MAX_WIDTH = 900;
const MAX_HEIGHT = 700;
/** Nodes show their video at this share of the bounded natural size. */
const NODE_SCALE = 0.8;

/**
 * The node size for a video of the natural size: bounded to 900 wide, then 700 high, and scaled by
 * 0.8. Null when either side is unknown (not a positive finite number), so nothing is written.
 */
export function videoNodeSize(width: number, height: number): { width: number; height: number } | null {
  if (!(width > 0 && height > 0 && Number.isFinite(width) && Number.isFinite(height))) return null;
  let w = width;
  let h = height;
  if (w > MAX_WIDTH) {
    h = Math.round((h * MAX_WIDTH) / w);
    w = MAX_WIDTH;
  }
  if (h > MAX_HEIGHT) {
    w = Math.round((w * MAX_HEIGHT) / h);
    h = MAX_HEIGHT;
  }
  return { width: Math.round(w * NODE_SCALE), height: Math.round(h * NODE_SCALE) };
}
