// The full-window image preview comes with the image node; until it registers itself here, clicking
// an image in the library opens nothing.

import type { ImagePreviewSeam } from "./libraryServices";

let preview: ImagePreviewSeam | null = null;

/** The preview registers itself (null to leave). */
export function setAssetImagePreview(seam: ImagePreviewSeam | null): void {
  preview = seam;
}

export function assetImagePreview(): ImagePreviewSeam | null {
  return preview;
}
