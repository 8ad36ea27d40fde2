// What copy and paste work on: the canvas store, the media registers, the storing commands and the
// shown canvas view. The page's own are wired here; tests pass fakes.

import { getAppDataDir } from "@/native";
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

export const pageClipboardContext: ClipboardContext = {
  store: canvasStore,
  registers: pageMediaRegisters,
  commands: nativeMediaCommands,
  view: currentCanvasView,
  // The stored setting, which the view writes on every toggle; read when asked, so that loading this
  // module reads no settings.
  snapEnabled: () => getSettings().canvas.snapEnabled,
  appDataDir: pageAppDataDir,
};
