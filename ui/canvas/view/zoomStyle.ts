// The zoom as document-root properties that node styles read; written only when they change, so a
// zoom gesture does not restyle the page on every frame.

import { styleZoom, zoomBand } from "./model/zoomBands";

export function createZoomStyleWriter(root: HTMLElement = document.documentElement): (zoom: number) => void {
  let band: string | null = null;
  let scale: number | null = null;
  return (zoom) => {
    const nextBand = zoomBand(zoom);
    const nextScale = styleZoom(zoom);
    if (nextBand !== band) {
      band = nextBand;
      root.style.setProperty("--zoom-band", nextBand);
    }
    if (nextScale !== scale) {
      scale = nextScale;
      root.style.setProperty("--viewport-zoom", String(nextScale));
    }
  };
}
