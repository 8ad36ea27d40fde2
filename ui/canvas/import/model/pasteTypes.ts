// Which pasted content becomes a media node, and as what kind and extension.

import type { NativeMediaKind } from "@/nodes/kinds";

export interface PastedType {
  kind: NativeMediaKind;
  ext: string;
}

const CLIPBOARD_TYPES: Readonly<Record<string, PastedType>> = {
  "image/png": { kind: "image", ext: "png" },
  "image/jpeg": { kind: "image", ext: "jpg" },
  "image/gif": { kind: "image", ext: "gif" },
  "image/webp": { kind: "image", ext: "webp" },
  "image/bmp": { kind: "image", ext: "bmp" },
  "image/svg+xml": { kind: "image", ext: "svg" },
  "video/mp4": { kind: "video", ext: "mp4" },
  "video/webm": { kind: "video", ext: "webm" },
  "video/quicktime": { kind: "video", ext: "mov" },
  "video/x-matroska": { kind: "video", ext: "mkv" },
  "video/x-msvideo": { kind: "video", ext: "avi" },
  "audio/mpeg": { kind: "audio", ext: "mp3" },
  "audio/wav": { kind: "audio", ext: "wav" },
  "audio/wave": { kind: "audio", ext: "wav" },
  "audio/x-wav": { kind: "audio", ext: "wav" },
  "audio/ogg": { kind: "audio", ext: "ogg" },
  "audio/mp4": { kind: "audio", ext: "m4a" },
  "audio/x-m4a": { kind: "audio", ext: "m4a" },
  "audio/flac": { kind: "audio", ext: "flac" },
  "audio/x-flac": { kind: "audio", ext: "flac" },
  "audio/aac": { kind: "audio", ext: "aac" },
  "audio/x-ms-wma": { kind: "audio", ext: "wma" },
  "audio/opus": { kind: "audio", ext: "opus" },
};

/** A type read from the system clipboard, which knows only the listed types. */
export function clipboardMediaType(mime: string): PastedType | null {
  const lower = mime.toLowerCase();
  return Object.hasOwn(CLIPBOARD_TYPES, lower) ? CLIPBOARD_TYPES[lower]! : null;
}

/** A file pasted with the event: any image, video or audio type, its subtype as the extension. */
export function pastedFileType(mime: string): PastedType | null {
  const slash = mime.indexOf("/");
  const major = mime.slice(0, slash);
  if (slash < 0 || (major !== "image" && major !== "video" && major !== "audio")) return null;
  return { kind: major, ext: mime.slice(slash + 1).split(";")[0]!.trim() || "bin" };
}
