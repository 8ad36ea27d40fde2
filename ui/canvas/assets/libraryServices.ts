// What the asset library needs from the page around it; the page wires the real ones, tests fakes.

import type { CanvasStore } from "../store/canvasStore";
import type { CanvasNode } from "../model/types";
import type { CanvasViewApi } from "../view/viewApi";
import type { LibraryRegisters } from "./model/assetUsers";
import type { LibraryItem, LibraryKind } from "./model/libraryItems";

export interface LibraryWaveform {
  duration: number;
  peaks: readonly (number | null)[];
}

/** The full-window image preview, which the image node brings; the library only opens and closes it. */
export interface ImagePreviewSeam {
  open(item: LibraryItem): void;
  /** Closes the preview when it shows this file. */
  closeIfShowing(md5: string): void;
}

export interface LibraryServices {
  registers: LibraryRegisters;
  store: CanvasStore;
  view(): CanvasViewApi | null;
  /** The kind last shown for the workflow; "image" when none is stored. */
  kindOf(workflowId: string): LibraryKind;
  setKindOf(workflowId: string, kind: LibraryKind): void;
  /** The image's thumbnail address, or null when none can be had. */
  thumbnail(workflowId: string, md5: string, ext: string): Promise<string | null>;
  /** The video's poster address, or null when none can be had. */
  poster(workflowId: string, md5: string, ext: string): Promise<string | null>;
  waveforms: {
    /** The cached waveform, or null. */
    read(workflowId: string, md5: string): Promise<LibraryWaveform | null>;
    readOrCompute(workflowId: string, md5: string): Promise<LibraryWaveform>;
  };
  /** Asks for the fullscreen player; failures are of no consequence. */
  playFullscreen(url: string): Promise<void>;
  imagePreview(): ImagePreviewSeam | null;
  /** The nodes of the copied payloads: this page's and the clipboard's. */
  payloadNodes(): Promise<CanvasNode[]>;
  toast(kind: "success" | "error", message: string): void;
  pushEscapeHandler(handler: (event: KeyboardEvent) => void): () => void;
}
