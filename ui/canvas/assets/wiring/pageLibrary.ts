// The asset library on the page: the page's media registers and canvas store, the shown canvas
// view, the canvas settings, the thumbnail and waveform services, the fullscreen player and the
// copied payloads (this page's and the clipboard's).

import { openFullscreenWindow, readAudioWaveform, readClipboardPayload, ensureImageThumbnailUrl } from "@/native";
import { pushEscapeHandler, showToast } from "@/widgets";
import { inMemoryClipboardPayload } from "../../clipboard";
import { canvasStore } from "../../store/canvasStore";
import { currentCanvasView } from "../../view/viewApi";
import { canvasViewSettings, setCanvasSetting } from "../../view/wiring/viewSettings";
import { pageMediaRegisters } from "../../wiring";
import { assetImagePreview } from "../imagePreviewSeam";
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
  thumbnail: ensureImageThumbnailUrl,
  waveforms: {
    read: readAudioWaveform,
    readOrCompute: async (workflowId, md5) => {
      const cached = await readAudioWaveform(workflowId, md5);
      if (!cached) throw "没有音波";
      return cached;
    },
  },
  playFullscreen: (url) => openFullscreenWindow(url, 0, true),
  imagePreview: assetImagePreview,
  payloadNodes: async () => [...payloadNodes(inMemoryClipboardPayload()), ...payloadNodes(await clipboardPayloadText())],
  toast: (kind, message) => void showToast(kind, message),
  pushEscapeHandler,
};
