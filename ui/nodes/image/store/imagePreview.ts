// The one full-window image view of the page: opened by an image node (Alt+click) or by the asset
// library, closed by Escape, or by the library when it deletes the file shown.

import { createStore } from "zustand/vanilla";

export interface PreviewedImage {
  url: string;
  md5: string | null;
}

export const imagePreview = createStore<PreviewedImage | null>()(() => null);

export function openImagePreview(image: PreviewedImage): void {
  imagePreview.setState(image, true);
}

export function closeImagePreview(): void {
  imagePreview.setState(null, true);
}

export function closeImagePreviewOf(md5: string): void {
  if (imagePreview.getState()?.md5 === md5) closeImagePreview();
}
