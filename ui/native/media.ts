// Storing and deriving media in a workflow folder. Manifests are the media registers' business;
// these wrappers only check, call and answer the SavedMedia record.

import { invoke, isDesktop } from "./bridge";
import { assetUrl } from "./assets";
import { requireDesktop, requireWorkflowId } from "./checks";
import { MEDIA_KINDS, isNativeMediaKind, type MediaKind, type SavedMedia } from "@/nodes/kinds";
import type { AudioWaveform } from "./types";

/** With `expectedMd5`, a file of other content is refused and leaves nothing in the workflow. */
export async function storeMediaFromPath(
  kind: MediaKind,
  workflowId: string,
  sourcePath: string,
  expectedMd5?: string,
): Promise<SavedMedia> {
  const info = MEDIA_KINDS[kind];
  const subject = `${info.label}上传`;
  requireDesktop(subject);
  requireWorkflowId(workflowId, subject);
  return invoke<SavedMedia>(info.saveFromPathCommand, expectedMd5 === undefined ? { workflowId, sourcePath } : { workflowId, sourcePath, expectedMd5 });
}

export async function storeMediaFromUrl(
  kind: MediaKind,
  workflowId: string,
  url: string,
  ext?: string,
  name?: string,
  timeoutMs?: number,
): Promise<SavedMedia> {
  const info = MEDIA_KINDS[kind];
  const subject = `${info.label}保存`;
  requireDesktop(subject);
  if (!info.saveFromUrlCommand || !info.urlDefaults) throw `${info.label}不支持从 URL 保存`;
  requireWorkflowId(workflowId, subject);
  return invoke<SavedMedia>(info.saveFromUrlCommand, {
    workflowId,
    url,
    ext: ext || info.urlDefaults.ext,
    name: name || info.urlDefaults.name,
    ...(timeoutMs !== undefined && { timeoutMs: Math.ceil(timeoutMs) }),
  });
}

/** The bytes travel as a binary segment of the call, never as a list of numbers. */
export async function storeMediaBytes(
  kind: MediaKind,
  workflowId: string,
  bytes: Uint8Array,
  ext?: string,
  name?: string,
): Promise<SavedMedia> {
  const info = MEDIA_KINDS[kind];
  const subject = `${info.label}保存`;
  requireDesktop(subject);
  requireWorkflowId(workflowId, subject);
  return invoke<SavedMedia>(info.saveBytesCommand, { workflowId, bytes, ext, name });
}

async function derivedFileUrl(command: string, workflowId: string, md5: string, ext: string): Promise<string | null> {
  if (!isDesktop()) return null;
  try {
    return assetUrl(await invoke<string>(command, { workflowId, md5, ext }));
  } catch {
    return null;
  }
}

/** Asset URL of the image's thumbnail, or null outside the desktop application or on failure. */
export function ensureImageThumbnailUrl(workflowId: string, md5: string, ext: string): Promise<string | null> {
  return derivedFileUrl("ensure_image_thumbnail", workflowId, md5, ext);
}

/** Asset URL of the video's poster, or null outside the desktop application or on failure. */
export function ensureVideoPosterUrl(workflowId: string, md5: string, ext: string): Promise<string | null> {
  return derivedFileUrl("ensure_video_poster", workflowId, md5, ext);
}

async function videoJob(subject: string, command: string, workflowId: string, args: Record<string, unknown>) {
  requireDesktop(subject);
  requireWorkflowId(workflowId, subject);
  return invoke<SavedMedia>(command, { workflowId, ...args });
}

export function trimVideoSegment(workflowId: string, videoPath: string, start: number, end: number, name?: string) {
  return videoJob("视频裁剪", "trim_video_segment", workflowId, { videoPath, start, end, name });
}

export function extractVideoFrame(workflowId: string, videoPath: string, time: number, name?: string) {
  return videoJob("视频抽帧", "extract_video_frame", workflowId, { videoPath, time, name });
}

export function extractVideoAudio(workflowId: string, videoPath: string, name?: string) {
  return videoJob("音频提取", "extract_video_audio", workflowId, { videoPath, name });
}

export const AUDIO_MISSING_MESSAGE = "找不到音频文件";

/**
 * Sends the waveform computed for a stored audio file. `isStoredAudio` is the audio register's answer
 * for the waveform's MD5; a waveform of audio the workflow does not hold is refused.
 */
export async function writeAudioWaveform(
  workflowId: string,
  waveform: AudioWaveform,
  isStoredAudio: (md5: string) => boolean,
): Promise<void> {
  const subject = "音波解析";
  requireDesktop(subject);
  requireWorkflowId(workflowId, subject);
  if (!isStoredAudio(waveform.md5)) throw AUDIO_MISSING_MESSAGE;
  const { md5, duration, sampleRate, peaks } = waveform;
  await invoke("write_audio_waveform", { workflowId, waveform: { md5, duration, sampleRate, peaks } });
}

export async function readAudioWaveform(workflowId: string, md5: string): Promise<AudioWaveform | null> {
  if (!isDesktop()) return null;
  return invoke<AudioWaveform | null>("read_audio_waveform", { workflowId, md5 });
}

/**
 * Deletes a stored file (a medium with what was derived from it; a script alone); sent only in the
 * desktop application.
 */
export async function deleteMediaFile(kind: MediaKind, workflowId: string, md5: string, ext: string): Promise<void> {
  if (!isDesktop()) return;
  if (isNativeMediaKind(kind)) await invoke("delete_media_file", { workflowId, kind, md5, ext });
  else await invoke("delete_script_file", { workflowId, md5, ext });
}
