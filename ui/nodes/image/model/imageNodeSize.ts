// How large an image node is drawn for the natural size of its main image.

export const IMAGE_NODE_WIDTH = 480;
export const IMAGE_NODE_DEFAULT_HEIGHT = 270;

export interface PixelSize {
  width: number;
  height: number;
}

/** 480 wide and as high as the image's proportions say; null without a positive finite size (an SVG without one). */
export function imageNodeSize(width: number, height: number): PixelSize | null {
  if (!(Number.isFinite(width) && Number.isFinite(height) && width > 0 && height > 0)) return null;
  return { width: IMAGE_NODE_WIDTH, height: Math.round((IMAGE_NODE_WIDTH * height) / width) };
}
