// The names the video tools give the files they store, and the labels of the nodes made from them.

import { unnamedFileName } from "../../frame/model/fileNames";
import { formatMediaTime } from "../../player";

export type DerivedKind = "image" | "video" | "audio";

/** A time as written into a file name: "1:15" becomes "1-15". */
export function fileTimeText(seconds: number): string {
  return formatMediaTime(seconds).replace(":", "-");
}

/** What the tools call the video: its stored name without extension, else the node's title. */
export function toolBaseName(storedName: string, label: unknown): string {
  if (storedName !== "") return storedName;
  if (typeof label === "string" && label !== "") return label;
  return "视频";
}

export function frameFileName(base: string, frameLabel: string, seconds: number): string {
  return `${base}_${frameLabel}_${fileTimeText(seconds)}`;
}

export function trimFileName(base: string, start: number, end: number): string {
  return `${base}_裁剪_${fileTimeText(start)}-${fileTimeText(end)}`;
}

export function audioFileName(base: string): string {
  return `${base}_音频`;
}

/** A derived node's label: the stored file's name without extension, else "video.mp4" and the like. */
export function derivedLabel(kind: DerivedKind, storedName: string, ext: string): string {
  const dot = storedName.lastIndexOf(".");
  const bare = dot > 0 ? storedName.slice(0, dot) : storedName;
  return bare !== "" ? bare : unnamedFileName(kind, ext);
}
