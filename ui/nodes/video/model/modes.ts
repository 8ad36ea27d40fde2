// The video generation modes: what each takes as references, why it refuses, and which references
// it does not take (framed in red on the panel).

import type { NodeData } from "@/canvas";

export type ReferenceKind = "image" | "video" | "audio";
export type ReferenceCounts = Readonly<Record<ReferenceKind, number>>;

export const VIDEO_MODES = [
  { value: "text", label: "文生视频" },
  { value: "frames", label: "首帧尾帧" },
  { value: "reference", label: "全能参考" },
  { value: "extend", label: "视频延长" },
  { value: "upscale", label: "视频超分" },
] as const;

export type VideoMode = (typeof VIDEO_MODES)[number]["value"];
export const DEFAULT_VIDEO_MODE: VideoMode = "reference";

const isVideoMode = (value: unknown): value is VideoMode => VIDEO_MODES.some((mode) => mode.value === value);

/** The node's mode; a missing or unknown one is the default. */
export function videoModeOf(data: NodeData): VideoMode {
  return isVideoMode(data.kind) ? data.kind : DEFAULT_VIDEO_MODE;
}

interface ModeRule {
  /** The first unmet requirement's message, in the mode's order. */
  refusal(counts: ReferenceCounts): string | null;
  /** Whether the mode does not take the reference at this position among its kind (from 0). */
  rejects(kind: ReferenceKind, position: number): boolean;
}

const total = (counts: ReferenceCounts) => counts.image + counts.video + counts.audio;

const MODE_RULES: Readonly<Record<VideoMode, ModeRule>> = {
  text: {
    refusal: (counts) => (total(counts) > 0 ? "文生视频不带素材：请切到首帧尾帧或全能参考" : null),
    rejects: () => true,
  },
  frames: {
    refusal: (counts) => {
      if (counts.image < 1 || counts.image > 2) {
        return `首帧尾帧需要 1~2 张图（第 1 张首帧、第 2 张尾帧），当前 ${counts.image} 张`;
      }
      return counts.video + counts.audio > 0 ? "首帧尾帧不带参考视频/音频：请切到全能参考" : null;
    },
    rejects: (kind, position) => kind !== "image" || position >= 2,
  },
  reference: {
    refusal: (counts) => (total(counts) === 0 ? "全能参考至少需要一个素材：图片/视频/音频" : null),
    rejects: () => false,
  },
  extend: {
    refusal: (counts) => (counts.video < 1 ? "视频延长需要至少 1 条源视频" : null),
    rejects: () => false,
  },
  upscale: {
    refusal: (counts) => {
      if (counts.video !== 1) return `视频超分需要 1 条源视频，当前 ${counts.video} 条`;
      return counts.audio > 0 ? "视频超分只处理画面，不接受参考音频" : null;
    },
    rejects: (kind, position) => kind === "audio" || (kind === "video" && position >= 1),
  },
};

export const modeRefusal = (mode: VideoMode, counts: ReferenceCounts): string | null => MODE_RULES[mode].refusal(counts);

export const modeRejects = (mode: VideoMode, kind: ReferenceKind, position: number): boolean =>
  MODE_RULES[mode].rejects(kind, position);
