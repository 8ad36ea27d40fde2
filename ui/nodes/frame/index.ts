// The frame the media and group nodes are drawn in, and the overlay over a media import being stored.
export { MediaNodeFrame } from "./components/MediaNodeFrame";
export type { MediaNodeFrameProps, MediaFrameType } from "./components/MediaNodeFrame";
export { useCanvasArea, useCanvasPopupArea } from "./components/useCanvasArea";
export { keptMediaKey, useKeptMediaRef } from "./components/useKeptMediaRef";
export { MediaSavingOverlay } from "./components/MediaSavingOverlay";
export { farMediaBody } from "./components/FarMediaBody";
export type { MediaSavingOverlayProps } from "./components/MediaSavingOverlay";
export { setGeneratingDisplay } from "./components/generatingDisplay";
export type { GeneratingDisplayProps } from "./components/generatingDisplay";
export { useManifestVersion, useMediaFallbackTitle, useStoredFileName } from "./components/useStoredFileName";
export { fallbackTitleOf, UNTITLED_WORDS } from "./model/frameTitle";
export { copyStoredMedia, downloadStoredMedia, storedMediaPath } from "./wiring/storedMediaFiles";
export type { DownloadTexts } from "./wiring/storedMediaFiles";
export { unnamedFileName } from "./model/fileNames";
