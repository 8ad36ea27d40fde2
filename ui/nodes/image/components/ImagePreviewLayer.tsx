// Draws the page's full-window image view while it is open, and offers it to the asset library.

import { useEffect } from "react";
import { useStore } from "zustand";
import { setAssetImagePreview, type CanvasLayerProps } from "@/canvas";
import { closeImagePreview, closeImagePreviewOf, imagePreview, openImagePreview } from "../store/imagePreview";
import { ImagePreview } from "./ImagePreview";

export function ImagePreviewLayer(_props: CanvasLayerProps) {
  const shown = useStore(imagePreview);
  useEffect(() => {
    setAssetImagePreview({
      open(item) {
        if (item.url) openImagePreview({ url: item.url, md5: item.entry.md5 });
      },
      closeIfShowing: closeImagePreviewOf,
    });
    return () => {
      setAssetImagePreview(null);
      closeImagePreview();
    };
  }, []);
  return shown ? <ImagePreview url={shown.url} onClose={closeImagePreview} /> : null;
}
