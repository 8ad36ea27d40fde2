// File extensions of stored results: from the address, else from the answer's content type, else
// the kind's default.

import type { TaskKind } from "./record";

export const DEFAULT_EXTENSION: Readonly<Record<TaskKind, string>> = { image: "png", video: "mp4", audio: "mp3" };

const EXTENSION = /^[a-z0-9]{2,5}$/;

/** The last path segment's extension (two to five letters or digits), lower-cased; null when none. */
export function extensionOfAddress(address: string): string | null {
  let path: string;
  try {
    path = new URL(address).pathname;
  } catch {
    return null;
  }
  const segment = path.slice(path.lastIndexOf("/") + 1);
  const dot = segment.lastIndexOf(".");
  if (dot < 0) return null;
  const ext = segment.slice(dot + 1).toLowerCase();
  return EXTENSION.test(ext) ? ext : null;
}

const SUBTYPE_EXTENSIONS: Readonly<Record<TaskKind, Readonly<Record<string, string>>>> = {
  image: { jpeg: "jpg" },
  video: { quicktime: "mov", matroska: "mkv", "3gpp": "3gp", msvideo: "avi" },
  audio: { mpeg: "mp3", pcm: "wav", opus: "ogg", mp4: "m4a" },
};

export function extensionOfContentType(contentType: string | null, kind: TaskKind): string {
  const type = (contentType ?? "").split(";")[0]!.trim().toLowerCase();
  const prefix = `${kind}/`;
  if (!type.startsWith(prefix)) return DEFAULT_EXTENSION[kind];
  let subtype = type.slice(prefix.length).split("+")[0]!;
  if (subtype.startsWith("x-")) subtype = subtype.slice(2);
  const ext = SUBTYPE_EXTENSIONS[kind][subtype] ?? subtype;
  return EXTENSION.test(ext) ? ext : DEFAULT_EXTENSION[kind];
}
