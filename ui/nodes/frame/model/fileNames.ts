// What a media node calls a stored file that has no name of its own.

import type { NativeMediaKind } from "../../kinds";

const DEFAULT_EXT: Readonly<Record<NativeMediaKind, string>> = { image: "png", video: "mp4", audio: "mp3" };

/** "video.webm", or "video.mp4" when the extension is unknown too. */
export function unnamedFileName(kind: NativeMediaKind, ext: string): string {
  return `${kind}.${ext || DEFAULT_EXT[kind]}`;
}
