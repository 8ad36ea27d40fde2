// Media files becoming nodes (chosen in a dialog, dropped or pasted), the media being stored for
// nodes meanwhile, and the thumbnails, posters and waveforms derived from stored media.

export {
  processUploadFiles,
  importFilesFromDialog,
  startMediaImport,
  pageDerivedMedia,
  pageWaveforms,
} from "./wiring/pageImport";
export { pagePendingMedia } from "./store/pendingMedia";
export type { PendingMedia, PendingStatus, PendingMediaRegistry } from "./store/pendingMedia";
export { usePendingMedia } from "./components/usePendingMedia";
export type { DerivedMedia } from "./derivedMedia";
export type { Waveforms } from "./waveforms";
export type { Waveform } from "./model/waveformPeaks";
export { OUTSIDE_CANVAS_ATTRIBUTE } from "./fileDrop";
