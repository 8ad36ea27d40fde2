/** The four media registers of the page, one per kind of stored file. */

import { isRecord } from "@/kit";
import { MEDIA_KIND_ORDER, MEDIA_KINDS, type MediaKind } from "@/nodes/kinds";
import type { NodeData } from "../model/types";
import { MediaRegister, type MediaKindConfig, type RegisterDependencies } from "./mediaRegister";

export type MediaRegisters = Readonly<Record<MediaKind, MediaRegister>>;

/** Every image of a multi-image result references its file, not only the main one. */
function imageListMd5s(data: NodeData): string[] {
  if (!Array.isArray(data.images)) return [];
  return data.images.flatMap((ref: unknown) => (isRecord(ref) && typeof ref.md5 === "string" ? [ref.md5] : []));
}

export const MEDIA_KIND_CONFIGS: Readonly<Record<MediaKind, MediaKindConfig>> = {
  image: { ...MEDIA_KINDS.image, extraMd5s: imageListMd5s },
  video: MEDIA_KINDS.video,
  audio: MEDIA_KINDS.audio,
  script: MEDIA_KINDS.script,
};

export function createMediaRegisters(deps: RegisterDependencies): MediaRegisters {
  return {
    image: new MediaRegister(MEDIA_KIND_CONFIGS.image, deps),
    video: new MediaRegister(MEDIA_KIND_CONFIGS.video, deps),
    audio: new MediaRegister(MEDIA_KIND_CONFIGS.audio, deps),
    script: new MediaRegister(MEDIA_KIND_CONFIGS.script, deps),
  };
}

export async function initRegisters(registers: MediaRegisters, workflowId: string): Promise<void> {
  await Promise.all(MEDIA_KIND_ORDER.map((kind) => registers[kind].initWorkflow(workflowId)));
}
