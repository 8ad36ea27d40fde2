// The video tools: a frame, a trimmed segment or the sound track of a node's stored video becomes a
// stored file of the workflow and a new node beside the video node, linked to it.

import { buildNewNode, canvasStore, makeEdge, pageMediaRegisters, type CanvasNode } from "@/canvas";
import type { SavedMedia } from "@/nodes/kinds";
import { extractVideoAudio, extractVideoFrame, trimVideoSegment } from "@/native";
import { errorMessageOf, showErrorToast, showToast } from "@/widgets";
import type { FrameGrabPosition } from "../../player";
import { derivedNodeSize, derivedPosition } from "../model/placement";
import { audioFileName, derivedLabel, frameFileName, toolBaseName, trimFileName, type DerivedKind } from "../model/toolNames";
import { toolFailureText } from "../model/toolFailure";
import { trimRefusal, type TrimRange } from "../model/trim";

export const VIDEO_FILE_MISSING = "视频文件不存在";
export const NOT_SHOWN_MESSAGE = "文件已存入原工作流的素材，但该视频节点已不在当前画布上，未添加新节点";
export const UNKNOWN_DURATION_MESSAGE = "无法读取视频时长，未能截取尾帧";

/** What the tool works on, read when it starts. */
interface ToolContext {
  workflowId: string;
  node: CanvasNode;
  videoPath: string;
  baseName: string;
}

/** The context, or null after the refusal's toast (no workflow open, or no stored file). */
function toolContext(nodeId: string, noWorkflowMessage: string): ToolContext | null {
  const { workflowId, nodes } = canvasStore.getState();
  const node = nodes.find((candidate) => candidate.id === nodeId);
  if (!workflowId || !node) {
    showToast("error", noWorkflowMessage, { duration: Infinity });
    return null;
  }
  const video = node.data.video as { md5?: unknown } | null | undefined;
  const md5 = typeof video?.md5 === "string" ? video.md5 : null;
  const videoPath = md5 ? pageMediaRegisters.video.getPath(workflowId, md5) : null;
  if (!md5 || !videoPath) {
    showToast("error", VIDEO_FILE_MISSING, { duration: Infinity });
    return null;
  }
  return { workflowId, node, videoPath, baseName: toolBaseName(pageMediaRegisters.video.getName(workflowId, md5), node.data.label) };
}

/**
 * Registers the stored file with the workflow the tool started in and places its node beside the
 * video node, when that workflow is still shown and holds the node. Answers whether it was placed.
 */
async function placeDerived(context: ToolContext, kind: DerivedKind, saved: SavedMedia): Promise<boolean> {
  await pageMediaRegisters[kind].registerExternal(context.workflowId, saved);
  const store = canvasStore.getState();
  const video = store.nodes.find((candidate) => candidate.id === context.node.id);
  if (store.workflowId !== context.workflowId || !video) {
    showToast("info", NOT_SHOWN_MESSAGE);
    return false;
  }
  const data = {
    [kind]: { md5: saved.md5, ext: saved.ext },
    prompt: typeof video.data.prompt === "string" ? video.data.prompt : "",
    label: derivedLabel(kind, saved.name, saved.ext),
    // Sized from the start, so that a node placed before its file has loaded keeps clear of it.
    ...derivedNodeSize(video, kind),
  };
  const node = buildNewNode(kind, derivedPosition(video, kind, store.nodes), data, store.nodes);
  store.addNode(node);
  canvasStore.getState().addEdge(makeEdge(video.id, node.id));
  return true;
}

async function runTool(
  context: ToolContext,
  kind: DerivedKind,
  job: () => Promise<SavedMedia>,
  success: string,
  fallback: string,
): Promise<boolean> {
  try {
    const saved = await job();
    if (await placeDerived(context, kind, saved)) showToast("success", success);
    return true;
  } catch (error) {
    const detail = errorMessageOf(error, "");
    // ffmpeg's output and the file's full path are for whoever reads the log, not for a toast.
    if (detail !== "") console.error(`${fallback}: ${detail}`);
    showErrorToast(toolFailureText(fallback, detail), fallback);
    return false;
  }
}

/** The playback times of the node's video when the grab is asked for. */
export interface FrameGrabTimes {
  /** The element's position, else the last known one. */
  position: number;
  /** The element's duration, else the last known one; 0 or NaN when unknown. */
  duration: number;
  /** Loads the video's metadata for its duration; NaN when it stays unknown. */
  loadDuration(): Promise<number>;
}

const FRAME_LABELS: Readonly<Record<FrameGrabPosition, string>> = { current: "当前帧", first: "首帧", last: "尾帧" };
/** The last frame is taken this far before the end, where a frame still exists. */
const LAST_FRAME_LEAD_S = 0.1;

const known = (seconds: number) => Number.isFinite(seconds) && seconds > 0;

async function frameTime(position: FrameGrabPosition, times: FrameGrabTimes): Promise<number | null> {
  if (position === "first") return 0;
  if (position === "current") return Number.isFinite(times.position) ? Math.max(0, times.position) : 0;
  const duration = known(times.duration) ? times.duration : await times.loadDuration();
  return known(duration) ? Math.max(0, duration - LAST_FRAME_LEAD_S) : null;
}

/** Stores the frame as an image node; answers whether a file was stored. */
export async function grabVideoFrame(nodeId: string, position: FrameGrabPosition, times: FrameGrabTimes): Promise<boolean> {
  const context = toolContext(nodeId, "未在画布上下文中，无法截屏");
  if (!context) return false;
  const time = await frameTime(position, times);
  if (time === null) {
    showToast("error", UNKNOWN_DURATION_MESSAGE, { duration: Infinity });
    return false;
  }
  const label = FRAME_LABELS[position];
  const name = frameFileName(context.baseName, label, time);
  return runTool(context, "image", () => extractVideoFrame(context.workflowId, context.videoPath, time, name), `${label}已保存为图片节点`, "截屏失败");
}

/** Stores the range as a new video node; answers whether a segment was stored. */
export async function saveTrimmedSegment(nodeId: string, range: TrimRange): Promise<boolean> {
  const context = toolContext(nodeId, "未在画布上下文中，无法裁剪");
  if (!context) return false;
  const refusal = trimRefusal(range);
  if (refusal) {
    showToast("error", refusal);
    return false;
  }
  const { start, end } = range;
  const name = trimFileName(context.baseName, start, end);
  return runTool(context, "video", () => trimVideoSegment(context.workflowId, context.videoPath, start, end, name), "裁剪片段已保存为新节点", "裁剪失败");
}

/** Stores the sound track as a new audio node. */
export async function extractSoundTrack(nodeId: string): Promise<boolean> {
  const context = toolContext(nodeId, "未在画布上下文中，无法提取音频");
  if (!context) return false;
  const name = audioFileName(context.baseName);
  return runTool(context, "audio", () => extractVideoAudio(context.workflowId, context.videoPath, name), "音频已提取为新节点", "提取音频失败");
}
