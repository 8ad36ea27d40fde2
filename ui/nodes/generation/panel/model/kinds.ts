// The three kinds of generating node, their catalogue type and default model, and the texts the
// panel and the generate flows share.

import type { MediaModelType, TaskKind } from "@/backend";

export type GenerationKind = TaskKind;

export const MEDIA_TYPE_OF: Readonly<Record<GenerationKind, MediaModelType>> = {
  image: "IMAGE",
  video: "VIDEO",
  audio: "AUDIO",
};

export const DEFAULT_MODEL_IDS: Readonly<Record<GenerationKind, string>> = {
  image: "gpt-image-2",
  video: "MiniMax-H3",
  audio: "voice-enrollment",
};

export const OFFLINE_MODEL_MESSAGE = "原模型已下线，请重新选择";
export const NO_POWER_MESSAGE = "电量不足";
export const GENERATION_FAILED = "生成失败";
