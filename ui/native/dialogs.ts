// File dialogs of the shell's dialog plug-in (docs/bridge.md, "Dialog and opener plug-ins").

import { invoke } from "./bridge";
import { requireDesktop } from "./checks";
import { MEDIA_KINDS, type MediaKind } from "@/nodes/kinds";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  multiple?: boolean;
  directory?: boolean;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

/** The chosen path(s), or null when cancelled. */
export function openDialog(options: OpenDialogOptions): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("plugin:dialog|open", { options: Object.freeze({ ...options }) });
}

export function saveDialog(options: SaveDialogOptions): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|save", { options: Object.freeze({ ...options }) });
}

/** One file of the kind; null when cancelled (any answer but a text counts as cancelled). */
export async function pickMediaFile(kind: MediaKind): Promise<string | null> {
  const info = MEDIA_KINDS[kind];
  requireDesktop(`${info.label}上传`);
  const chosen = await openDialog({
    multiple: false,
    title: info.dialogTitle,
    filters: [{ name: info.label, extensions: [...info.extensions] }],
  });
  return typeof chosen === "string" ? chosen : null;
}

const CANVAS_UPLOAD_KINDS: readonly MediaKind[] = ["script", "image", "video", "audio"];

/** Files for the canvas, of any known kind; empty when cancelled. */
export async function pickCanvasUploadFiles(): Promise<string[]> {
  requireDesktop("上传文件");
  const chosen = await openDialog({
    multiple: true,
    title: "上传文件",
    filters: [{ name: "文件", extensions: CANVAS_UPLOAD_KINDS.flatMap((k) => MEDIA_KINDS[k].extensions) }],
  });
  if (typeof chosen === "string") return [chosen];
  return Array.isArray(chosen) ? chosen.filter((p): p is string => typeof p === "string") : [];
}

/** Programs carry the "exe" extension only on Windows; elsewhere any file may be chosen. */
function programFilters(): DialogFilter[] | undefined {
  const onWindows = typeof navigator !== "undefined" && /Windows/i.test(navigator.userAgent);
  return onWindows ? [{ name: "程序", extensions: ["exe"] }] : undefined;
}

/** An editor program's path, or null when cancelled. */
export async function pickEditorProgram(): Promise<string | null> {
  requireDesktop("选择程序");
  try {
    const chosen = await openDialog({ multiple: false, filters: programFilters() });
    return typeof chosen === "string" ? chosen : null;
  } catch (error) {
    throw `选择程序失败：${String(error)}`;
  }
}
