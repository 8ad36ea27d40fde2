// What importing needs from the page: the canvas store, the pending-media registry, the storing
// commands and the toasts. The page's wiring supplies the real ones; tests give fakes.

import type { MediaKind, NativeMediaKind } from "@/nodes/kinds";
import type { MediaRef } from "../model/types";
import type { CanvasStore } from "../store/canvasStore";
import type { PendingMediaRegistry } from "./store/pendingMedia";

export interface StoredMedia extends MediaRef {
  size: number;
}

export interface ImportServices {
  store: CanvasStore;
  pending: PendingMediaRegistry;
  /** Sizes in bytes, in order; 0 for a path whose size cannot be read. */
  fileSizes(paths: readonly string[]): Promise<number[]>;
  /** Stores the file into the workflow and enters it in the kind's manifest. */
  storeFile(kind: MediaKind, workflowId: string, path: string): Promise<StoredMedia>;
  /**
   * Stores the file into the workflow and enters it in the kind's manifest when its content has
   * the MD5; fails otherwise, leaving nothing in the workflow.
   */
  storeFileOfMd5(kind: NativeMediaKind, workflowId: string, path: string, md5: string): Promise<StoredMedia>;
  storeBytes(kind: NativeMediaKind, workflowId: string, bytes: Uint8Array, ext: string, name: string): Promise<MediaRef>;
  /** Paths of files on the system clipboard; empty on failure. */
  clipboardFilePaths(): Promise<string[]>;
  createObjectUrl(content: Blob): string;
  releaseObjectUrl(url: string): void;
  snapEnabled(): boolean;
  showError(message: string): void;
  now(): number;
}
