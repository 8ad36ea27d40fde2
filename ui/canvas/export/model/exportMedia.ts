/** The stored files a workflow hands to an editor: per kind, each file once, under a unique name. */

import { isRecord } from "@/kit";
import type { CanvasNode } from "../../model/types";

export interface ExportMedia {
  md5: string;
  name: string;
  path: string;
}

export interface ExportMediaLists {
  videos: ExportMedia[];
  images: ExportMedia[];
  audios: ExportMedia[];
}

export type ExportKind = "video" | "image" | "audio";

/** What the workflow's manifest of a kind knows of a stored file; null when it has no path for it. */
export type ManifestLookup = (kind: ExportKind, md5: string) => { path: string; name: string; ext: string } | null;

interface Reference {
  md5: string;
  ext: string;
}

function referenceOf(value: unknown): Reference | null {
  if (!isRecord(value) || typeof value.md5 !== "string" || value.md5 === "") return null;
  return { md5: value.md5, ext: typeof value.ext === "string" ? value.ext : "" };
}

/** A multi-image node hands over its list, not its main image. */
function referencesOf(kind: ExportKind, node: CanvasNode): Reference[] {
  const data = node.data;
  const named =
    kind === "image" ? (Array.isArray(data.images) && data.images.length > 0 ? data.images : [data.image]) : [data[kind]];
  return named.map(referenceOf).filter((ref): ref is Reference => ref !== null);
}

function fallbackName(md5: string, ext: string): string {
  return ext === "" ? md5 : `${md5}.${ext}`;
}

/** The name with " (n)" before its extension (a leading dot is no extension), or at its end. */
function numbered(name: string, n: number): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? `${name.slice(0, dot)} (${n})${name.slice(dot)}` : `${name} (${n})`;
}

function claimName(name: string, taken: Set<string>): string {
  let candidate = name;
  for (let n = 2; taken.has(candidate); n++) candidate = numbered(name, n);
  taken.add(candidate);
  return candidate;
}

function collectKind(kind: ExportKind, nodes: readonly CanvasNode[], lookup: ManifestLookup): ExportMedia[] {
  const seen = new Set<string>();
  const names = new Set<string>();
  const media: ExportMedia[] = [];
  for (const node of nodes) {
    if (node.type !== kind) continue;
    for (const ref of referencesOf(kind, node)) {
      if (seen.has(ref.md5)) continue;
      seen.add(ref.md5);
      const entry = lookup(kind, ref.md5);
      if (!entry) continue;
      const name = entry.name.trim() || fallbackName(ref.md5, entry.ext || ref.ext);
      media.push({ md5: ref.md5, name: claimName(name, names), path: entry.path });
    }
  }
  return media;
}

/** Walks the nodes in canvas order, hidden and grouped ones included. */
export function collectExportMedia(nodes: readonly CanvasNode[], lookup: ManifestLookup): ExportMediaLists {
  return {
    videos: collectKind("video", nodes, lookup),
    images: collectKind("image", nodes, lookup),
    audios: collectKind("audio", nodes, lookup),
  };
}
