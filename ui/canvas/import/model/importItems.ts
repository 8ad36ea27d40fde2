// What a file path becomes when it is imported onto the canvas: its kind, the node it makes, and
// whether its size is acceptable.

import { fileNameOf } from "@/kit";
import { mediaKindOfPath, type MediaKind, type NativeMediaKind, type NodeType } from "@/nodes/kinds";
import type { NodeData } from "../../model/types";

export interface ImportItem {
  path: string;
  kind: MediaKind;
  /** The file name without its last extension; may be empty (".png"). */
  label: string;
  name: string;
}

const MIB = 1024 * 1024;

/** Kinds without an entry have no limit. */
export const IMPORT_SIZE_LIMITS: Readonly<Partial<Record<MediaKind, number>>> = {
  image: 20 * MIB,
  script: 50 * MIB,
};


/** The import item of a path, or null when its extension names no kind. */
export function importItemOf(path: string): ImportItem | null {
  const kind = mediaKindOfPath(path);
  if (kind === null) return null;
  const name = fileNameOf(path);
  const dot = name.lastIndexOf(".");
  return { path, kind, name, label: dot < 0 ? name : name.slice(0, dot) };
}

export function importItemsOf(paths: readonly string[]): ImportItem[] {
  return paths.flatMap((path) => importItemOf(path) ?? []);
}

export interface SizeCheck {
  accepted: ImportItem[];
  /** One description per skipped item, in order. */
  oversized: string[];
  /** Names of media files skipped as empty, in order. */
  empty: string[];
}

/**
 * Sizes come in the items' order; a missing size counts as 0. A medium of no bytes would be a node
 * that shows nothing; an empty text file is an empty text.
 */
export function checkSizes(items: readonly ImportItem[], sizes: readonly number[]): SizeCheck {
  const check: SizeCheck = { accepted: [], oversized: [], empty: [] };
  items.forEach((item, i) => {
    const size = sizes[i] ?? 0;
    const limit = IMPORT_SIZE_LIMITS[item.kind];
    if (limit !== undefined && size > limit) check.oversized.push(oversizedText(item.name, size, limit));
    else if (size === 0 && item.kind !== "script") check.empty.push(item.name);
    else check.accepted.push(item);
  });
  return check;
}

function oversizedText(name: string, size: number, limit: number): string {
  return `「${name}」超出 ${(size / MIB).toFixed(1)} MB / 上限 ${limit / MIB} MB`;
}

export function oversizedToast(descriptions: readonly string[]): string {
  return `文件超过大小上限,已跳过：${descriptions.join("；")}`;
}

/** The sizes of files that cannot be read count as 0 too. */
export function emptyFilesToast(names: readonly string[]): string {
  return `文件为空或无法读取,已跳过：${names.map((name) => `「${name}」`).join("；")}`;
}

export const EMPTY_PASTE_MESSAGE = "粘贴的内容为空,未添加节点";

export function uploadSummaryToast(successes: number, failures: number): string {
  return `上传完成：成功 ${successes} 个，失败 ${failures} 个`;
}

const EMPTY_LABELS: Readonly<Record<NativeMediaKind, string>> = {
  image: "image.png",
  video: "video.mp4",
  audio: "audio.mp3",
};

const KIND_DEFAULTS: Readonly<Record<NativeMediaKind, NodeData>> = {
  image: { kind: "image", aspectRatio: "16:9", resolution: "2K", count: "1张" },
  video: { ratio: "16:9", duration: "15" },
  audio: {},
};

/** A new media node's data, before its file is stored. */
export function mediaNodeData(kind: NativeMediaKind, label: string): NodeData {
  return { image: null, video: null, audio: null, ...KIND_DEFAULTS[kind], label: label || EMPTY_LABELS[kind] };
}

export interface NewImportNode {
  type: NodeType;
  data: NodeData;
}

export function importNodeOf(item: ImportItem): NewImportNode {
  if (item.kind === "script") return { type: "text", data: { kind: "script", label: item.label || "导入的剧本" } };
  return { type: item.kind, data: mediaNodeData(item.kind, item.label) };
}

/** The native core's own payload file, which a clipboard file list may name. */
export function isClipboardPayloadFile(path: string): boolean {
  const parts = path.split(/[\\/]/).map((part) => part.toLowerCase());
  return parts.at(-1) === "clipboard-nodes.json" && parts.at(-2) === "clipboard";
}
