/** What the asset library lists: the stored files of one kind, in the manifest's order. */

import type { ManifestEntry } from "../../file/manifest";

export type LibraryKind = "image" | "video" | "audio";

export const LIBRARY_KINDS: readonly LibraryKind[] = ["image", "video", "audio"];

export const KIND_LABELS: Readonly<Record<LibraryKind, string>> = { image: "图片", video: "视频", audio: "音频" };

export interface LibraryItem {
  kind: LibraryKind;
  entry: Readonly<ManifestEntry>;
  /** The stored file's address for the web view, or null. */
  url: string | null;
  name: string;
}

/** The entry's name without its extension; a leading dot starts no extension. */
export function nameWithoutExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}

export function libraryItemsOf(
  kind: LibraryKind,
  entries: readonly ManifestEntry[],
  urlOf: (entry: ManifestEntry) => string | null,
): LibraryItem[] {
  return entries.map((entry) => ({ kind, entry, url: urlOf(entry), name: nameWithoutExtension(entry.name) }));
}

export function isLibraryKind(value: unknown): value is LibraryKind {
  return value === "image" || value === "video" || value === "audio";
}
