// What copy and paste work on: the canvas store, the media registers, the storing commands and the
// shown canvas view. The page's own are wired here; tests pass fakes.

import { md5OfPieces, streamPieces } from "@/kit";
import { assetUrl, getAppDataDir } from "@/native";
import { getSettings } from "@/persistence";
import { nativeMediaCommands, pageMediaRegisters } from "../../wiring";
import type { MediaStoreCommands } from "../../file/mediaAccess";
import type { MediaRegisters } from "../../file/mediaRegisters";
import { canvasStore, type CanvasStore } from "../../store/canvasStore";
import { currentCanvasView, type CanvasViewApi } from "../../view/viewApi";

export interface ClipboardContext {
  store: CanvasStore;
  registers: MediaRegisters;
  commands: MediaStoreCommands;
  view(): CanvasViewApi | null;
  snapEnabled(): boolean;
  /** This application's data folder, or null when it cannot be told. */
  appDataDir(): Promise<string | null>;
  /** The MD5 of a stored file of this application's data folder, read where it lies. */
  storedFileMd5(path: string): Promise<string>;
}

let dataDir: Promise<string | null> | null = null;

/** Asked once per page; a failed answer is asked again next time. */
function pageAppDataDir(): Promise<string | null> {
  dataDir ??= getAppDataDir().catch(() => {
    dataDir = null;
    return null;
  });
  return dataDir;
}

/** Read through the asset protocol, which serves the workflows' folders, as it streams in. */
async function pageStoredFileMd5(path: string): Promise<string> {
  const response = await fetch(assetUrl(path));
  if (!response.ok || !response.body) throw new Error(`读取文件失败: HTTP ${response.status}`);
  return md5OfPieces(streamPieces(response.body));
}

export const pageClipboardContext: ClipboardContext = {
  store: canvasStore,
  registers: pageMediaRegisters,
  commands: nativeMediaCommands,
  view: currentCanvasView,
  // The stored setting, which the view writes on every toggle; read when asked, so that loading this
  // module reads no settings.
  snapEnabled: () => getSettings().canvas.snapEnabled,
  appDataDir: pageAppDataDir,
  storedFileMd5: pageStoredFileMd5,
};
