// The media kinds the page stores in a workflow folder, with what each kind is called and where
// it lives and which commands store it. Native commands know "image", "video" and "audio"; text
// files ("script") have their own.

export type MediaKind = "image" | "video" | "audio" | "script";
export type NativeMediaKind = Exclude<MediaKind, "script">;

/** The answer of every storing command. */
export interface SavedMedia {
  md5: string;
  ext: string;
  path: string;
  name: string;
  size: number;
}

export interface MediaKindInfo {
  kind: MediaKind;
  extensions: readonly string[];
  /** The canvas-file key of the kind's manifest. */
  manifestKey: string;
  /** The node type whose data references files of the kind, and the data field holding the reference. */
  nodeType: string;
  dataField: string;
  folder: string;
  label: string;
  dialogTitle: string;
  saveFromPathCommand: string;
  saveBytesCommand: string;
  /** Null for kinds that cannot be stored from an address. */
  saveFromUrlCommand: string | null;
  urlDefaults: { ext: string; name: string } | null;
}

export const MEDIA_KINDS: Readonly<Record<MediaKind, MediaKindInfo>> = {
  image: {
    kind: "image",
    extensions: ["png", "jpg", "jpeg", "gif", "webp", "bmp", "svg"],
    manifestKey: "image-manifest",
    nodeType: "image",
    dataField: "image",
    folder: "images",
    label: "图片",
    dialogTitle: "选择图片",
    saveFromPathCommand: "save_image",
    saveBytesCommand: "save_image_bytes",
    saveFromUrlCommand: "save_image_from_url",
    urlDefaults: { ext: "png", name: "" },
  },
  video: {
    kind: "video",
    extensions: ["mp4", "webm", "mov", "mkv", "avi", "m4v"],
    manifestKey: "video-manifest",
    nodeType: "video",
    dataField: "video",
    folder: "videos",
    label: "视频",
    dialogTitle: "选择视频",
    saveFromPathCommand: "save_video",
    saveBytesCommand: "save_video_bytes",
    saveFromUrlCommand: "save_video_from_url",
    urlDefaults: { ext: "mp4", name: "视频" },
  },
  audio: {
    kind: "audio",
    extensions: ["mp3", "wav", "ogg", "m4a", "flac", "aac", "wma", "opus"],
    manifestKey: "audio-manifest",
    nodeType: "audio",
    dataField: "audio",
    folder: "audio",
    label: "音频",
    dialogTitle: "选择音频",
    saveFromPathCommand: "save_audio",
    saveBytesCommand: "save_audio_bytes",
    saveFromUrlCommand: "save_audio_from_url",
    urlDefaults: { ext: "mp3", name: "音频" },
  },
  script: {
    kind: "script",
    extensions: ["txt", "md", "json"],
    manifestKey: "script-manifest",
    nodeType: "text",
    dataField: "script",
    folder: "scripts",
    label: "文本",
    dialogTitle: "选择文本文件",
    saveFromPathCommand: "save_script",
    saveBytesCommand: "save_script_bytes",
    saveFromUrlCommand: null,
    urlDefaults: null,
  },
};

/** Every kind, in the order in which a path's kind is tested. */
export const MEDIA_KIND_ORDER: readonly MediaKind[] = ["image", "video", "audio", "script"];

/** The text after the last ".", lower-cased; empty without a dot. */
export function extensionOf(path: string): string {
  const dot = path.lastIndexOf(".");
  return dot < 0 ? "" : path.slice(dot + 1).toLowerCase();
}

export function mediaKindOfPath(path: string): MediaKind | null {
  const ext = extensionOf(path);
  if (ext === "") return null;
  return MEDIA_KIND_ORDER.find((kind) => MEDIA_KINDS[kind].extensions.includes(ext)) ?? null;
}

export function isNativeMediaKind(kind: string): kind is NativeMediaKind {
  return kind === "image" || kind === "video" || kind === "audio";
}
