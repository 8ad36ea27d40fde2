// The page's media import: the import functions bound to the native commands, the page's media
// registers, canvas store and canvas view, and the window's drop and paste listeners.

import {
  assetUrl,
  ensureImageThumbnailUrl,
  ensureVideoPosterUrl,
  fileSizes,
  listen,
  pickCanvasUploadFiles,
  readAudioWaveform,
  readClipboardFilePaths,
  storeMediaFromPath,
} from "@/native";
import { showErrorToast } from "@/widgets";
import { readNodePayload } from "../../clipboard";
import { canvasStore } from "../../store/canvasStore";
import { currentCanvasView, type CanvasViewApi, type ScreenPoint } from "../../view/viewApi";
import { canvasViewSettings } from "../../view/wiring/viewSettings";
import { pageMediaRegisters, writeStoredAudioWaveform } from "../../wiring";
import { decodeAudioAt, probeAudioDuration } from "../audioDecoding";
import { createDerivedMedia } from "../derivedMedia";
import { canvasDropOf, type DragDropPayload } from "../fileDrop";
import { importFiles } from "../importFiles";
import type { ImportServices } from "../importServices";
import { handlePasteEvent, type PasteEventServices } from "../pasteEvent";
import { followCanvasNodes, pagePendingMedia } from "../store/pendingMedia";
import { createWaveforms } from "../waveforms";

const importServices: ImportServices = {
  store: canvasStore,
  pending: pagePendingMedia,
  fileSizes: (paths) => fileSizes([...paths]),
  storeFile: (kind, workflowId, path) => pageMediaRegisters[kind].uploadFromPath(workflowId, path),
  async storeFileOfMd5(kind, workflowId, path, md5) {
    const saved = await storeMediaFromPath(kind, workflowId, path, md5);
    await pageMediaRegisters[kind].registerExternal(workflowId, saved);
    return saved;
  },
  storeBytes: (kind, workflowId, bytes, ext, name) => pageMediaRegisters[kind].saveBytes(workflowId, bytes, ext, name),
  clipboardFilePaths: readClipboardFilePaths,
  createObjectUrl: (content) => URL.createObjectURL(content),
  releaseObjectUrl: (url) => URL.revokeObjectURL(url),
  snapEnabled: () => canvasViewSettings.getState().snapEnabled,
  showError: (message) => showErrorToast(message, message),
  now: Date.now,
};

/**
 * Imports the paths into the workflow at the client point of the shown canvas view (nothing
 * without one); answers once the nodes exist, while storing goes on.
 */
export async function processUploadFiles(workflowId: string, paths: readonly string[], point: ScreenPoint): Promise<void> {
  const view = currentCanvasView();
  if (view) await importFiles(importServices, view, workflowId, paths, point);
}

function importAtView(view: CanvasViewApi, paths: readonly string[], point: ScreenPoint): Promise<void> {
  return importFiles(importServices, view, view.workflowId, paths, point);
}

/** "上传": the files chosen in the dialog, imported at the point where the menu was opened. */
export async function importFilesFromDialog(point: ScreenPoint): Promise<void> {
  let paths: string[];
  try {
    paths = await pickCanvasUploadFiles();
  } catch (error) {
    showErrorToast(error, "上传文件失败");
    return;
  }
  const view = currentCanvasView();
  if (view) await importAtView(view, paths, point);
}

/** A version 2 node payload on the native clipboard (kept in memory for the node paste); anything unreadable counts as none. */
async function holdsNodePayload(): Promise<boolean> {
  return (await readNodePayload()).outcome === "payload";
}

const pasteServices: PasteEventServices = {
  ...importServices,
  holdsNodePayload,
  async readSystemClipboard() {
    try {
      return await navigator.clipboard.read();
    } catch {
      return [];
    }
  },
  importPaths: importAtView,
};

function onPaste(event: ClipboardEvent): void {
  const view = currentCanvasView();
  if (view) void handlePasteEvent(pasteServices, view, event);
}

function onDragDrop(payload: DragDropPayload): void {
  const view = currentCanvasView();
  if (!view) return;
  const drop = canvasDropOf(payload, {
    elementAt: ({ x, y }) => document.elementFromPoint(x, y),
    canvas: view.canvasElement(),
    devicePixelRatio: window.devicePixelRatio,
  });
  if (drop) void importAtView(view, drop.paths, drop.point);
}

/** Listens to the window's drops and pastes while a canvas view shows; empties the pending registry when it goes. */
export function startMediaImport(): () => void {
  const stopDrops = listen<DragDropPayload>("window://drag-drop", (event) => onDragDrop(event.payload));
  window.addEventListener("paste", onPaste, { capture: true });
  const stopFollowing = followCanvasNodes(pagePendingMedia, canvasStore);
  return () => {
    stopDrops();
    window.removeEventListener("paste", onPaste, { capture: true });
    stopFollowing();
    pagePendingMedia.clear();
  };
}

/** Thumbnails and posters of the page's stored media. */
export const pageDerivedMedia = createDerivedMedia({ thumbnail: ensureImageThumbnailUrl, poster: ensureVideoPosterUrl });

/** Waveforms of the page's stored audio. */
export const pageWaveforms = createWaveforms({
  read: readAudioWaveform,
  write: writeStoredAudioWaveform,
  audioPath: (workflowId, md5) => pageMediaRegisters.audio.getPath(workflowId, md5),
  assetUrl,
  probeDuration: probeAudioDuration,
  decode: decodeAudioAt,
});
