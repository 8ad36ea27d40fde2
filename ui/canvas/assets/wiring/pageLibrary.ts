// The asset library on the page: the page's media registers and canvas store, the shown canvas
// view, the canvas settings, the thumbnail, poster and waveform services, the fullscreen player and the
// copied payloads (this page's and the clipboard's).

import { readClipboardPayload } from "@/native";
import { pushEscapeHandler, showToast } from "@/widgets";
import { inMemoryClipboardPayload } from "../../clipboard";
import { pageDerivedMedia, pageWaveforms } from "../../import";
import { canvasStore } from "../../store/canvasStore";
import { currentCanvasView } from "../../view/viewApi";
import { canvasViewSettings, setCanvasSetting } from "../../view/wiring/viewSettings";
import { pageMediaRegisters } from "../../wiring";
import { assetImagePreview } from "../imagePreviewSeam";
import { playAssetVideo } from "../videoPlayerSeam";
import type { LibraryServices } from "../libraryServices";
import { payloadNodes } from "../model/assetUsers";

async function clipboardPayloadText(): Promise<string | null> {
  try {
    return await readClipboardPayload();
  } catch {
    return null;
  }
}

export const pageLibraryServices: LibraryServices = {
  registers: pageMediaRegisters,
  store: canvasStore,
  view: currentCanvasView,
  kindOf: (workflowId) => canvasViewSettings.getState().mediaLibraryKindByWorkflow[workflowId] ?? "image",
  setKindOf: (workflowId, kind) =>
    setCanvasSetting("mediaLibraryKindByWorkflow", {
      ...canvasViewSettings.getState().mediaLibraryKindByWorkflow,
      [workflowId]: kind,
    }),
  // The import's shared slots and waveform cache, so the library and the canvas never derive one file
  // twice; reached on use, as the two modules load each other.
  thumbnail: (workflowId, md5, ext) => pageDerivedMedia.thumbnail(workflowId, md5, ext),
  poster: (workflowId, md5, ext) => pageDerivedMedia.poster(workflowId, md5, ext),
  waveforms: {
    read: (workflowId, md5) => pageWaveforms.read(workflowId, md5),
    readOrCompute: (workflowId, md5) => pageWaveforms.readOrCompute(workflowId, md5),
  },
  playFullscreen: playAssetVideo,
  imagePreview: assetImagePreview,
  payloadNodes: async () => [...payloadNodes(inMemoryClipboardPayload()), ...payloadNodes(await clipboardPayloadText())],
  toast: (kind, message) => void showToast(kind, message),
  pushEscapeHandler,
};
