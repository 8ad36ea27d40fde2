/**
 * What the canvas file code needs from outside: the workflow's canvas file and the native commands
 * that store media. The page wires the real ones in; tests use fakes.
 */

import type { MediaKind, SavedMedia } from "@/nodes/kinds";

export type { MediaKind, SavedMedia };

export interface CanvasFileAccess {
  /**
   * Reads keys through the workflow's kept canvas-file handle. Rejects when no handle is kept or the
   * read fails; keys that the file lacks are absent from the answer.
   */
  readKeys(workflowId: string, keys: readonly string[]): Promise<Record<string, unknown>>;
  /** Sets keys through the kept handle; the store facility saves the file by itself. */
  writeKeys(workflowId: string, values: Record<string, unknown>): Promise<void>;
}

export interface MediaStoreCommands {
  /** The kind's open-file dialog; null when cancelled. */
  pickFile(kind: MediaKind): Promise<string | null>;
  /** Sizes in bytes, in order; 0 for a path whose size cannot be read. */
  fileSizes(paths: readonly string[]): Promise<number[]>;
  saveFromPath(kind: MediaKind, workflowId: string, sourcePath: string): Promise<SavedMedia>;
  /**
   * Scripts have no URL command; the client refuses them before sending anything. With
   * `timeoutMs` the download stops that soon, if its own timeout has not stopped it before.
   */
  saveFromUrl(kind: MediaKind, workflowId: string, url: string, ext: string, name: string, timeoutMs?: number): Promise<SavedMedia>;
  saveBytes(kind: MediaKind, workflowId: string, bytes: Uint8Array, ext: string, name: string): Promise<SavedMedia>;
  deleteMediaFile(kind: MediaKind, workflowId: string, md5: string, ext: string): Promise<void>;
  /** A stored file's path as a URL that the web view may load. */
  assetUrl(path: string): string;
}
