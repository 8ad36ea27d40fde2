/** The four media registers of the page, one per kind of stored file. */

import { isRecord, type NodeData } from "../model/types";
import type { MediaKind } from "./mediaAccess";
import { MediaRegister, type MediaKindConfig, type RegisterDependencies } from "./mediaRegister";

export type MediaRegisters = Readonly<Record<MediaKind, MediaRegister>>;

/** Every image of a multi-image result references its file, not only the main one. */
function imageListMd5s(data: NodeData): string[] {
  if (!Array.isArray(data.images)) return [];
  return data.images.flatMap((ref: unknown) => (isRecord(ref) && typeof ref.md5 === "string" ? [ref.md5] : []));
}

export const MEDIA_KIND_CONFIGS: Readonly<Record<MediaKind, MediaKindConfig>> = {
  image: {
    kind: "image",
    manifestKey: "image-manifest",
    nodeType: "image",
    dataField: "image",
    extraMd5s: imageListMd5s,
    label: "图片",
    deleteKind: "image",
  },
  video: { kind: "video", manifestKey: "video-manifest", nodeType: "video", dataField: "video", label: "视频", deleteKind: "video" },
  audio: { kind: "audio", manifestKey: "audio-manifest", nodeType: "audio", dataField: "audio", label: "音频", deleteKind: "audio" },
  script: { kind: "script", manifestKey: "script-manifest", nodeType: "text", dataField: "script", label: "文本" },
};

export const MEDIA_KINDS: readonly MediaKind[] = ["image", "video", "audio", "script"];

export function createMediaRegisters(deps: RegisterDependencies): MediaRegisters {
  return {
    image: new MediaRegister(MEDIA_KIND_CONFIGS.image, deps),
    video: new MediaRegister(MEDIA_KIND_CONFIGS.video, deps),
    audio: new MediaRegister(MEDIA_KIND_CONFIGS.audio, deps),
    script: new MediaRegister(MEDIA_KIND_CONFIGS.script, deps),
  };
}

export async function initRegisters(registers: MediaRegisters, workflowId: string): Promise<void> {
  await Promise.all(MEDIA_KINDS.map((kind) => registers[kind].initWorkflow(workflowId)));
}
