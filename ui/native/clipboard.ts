// Node payloads and file lists on the system clipboard.

import { invoke, isDesktop } from "./bridge";
import type { ClipboardFile, ClipboardPayloadWrite } from "./types";

export function readClipboardPayload(): Promise<string | null> {
  return invoke<string | null>("read_clipboard_payload");
}

export async function writeClipboardPayload(payload: ClipboardPayloadWrite): Promise<void> {
  const { json, imageFile, videoFile, audioFile, textFile, textValue, payloadOnly, files } = payload;
  await invoke("write_clipboard_payload", {
    json,
    imageFile,
    videoFile,
    audioFile,
    textFile,
    textValue,
    payloadOnly,
    files,
  });
}

/** Paths of a file drop on the clipboard; empty outside the desktop application or on failure. */
export async function readClipboardFilePaths(): Promise<string[]> {
  if (!isDesktop()) return [];
  try {
    const paths = await invoke<unknown>("read_clipboard_file_paths");
    return Array.isArray(paths) ? paths.filter((p): p is string => typeof p === "string") : [];
  } catch {
    return [];
  }
}

export async function writeClipboardFilePaths(files: ClipboardFile[]): Promise<void> {
  await invoke("write_clipboard_file_paths", { files: files.map(({ path, name }) => ({ path, name })) });
}

/**
 * The system clipboard's plain text; a clipboard that cannot be read counts as holding none. The
 * desktop application reads it natively: the web view's own reading takes only MIME text types,
 * which many X programs do not offer.
 */
export async function readClipboardText(): Promise<string> {
  try {
    const text = isDesktop() ? await invoke<unknown>("read_clipboard_text") : await navigator.clipboard.readText();
    return typeof text === "string" ? text : "";
  } catch {
    return "";
  }
}

/** Puts a plain text on the system clipboard; rejects with the reason as text. */
export async function writeClipboardText(text: string): Promise<void> {
  if (typeof navigator === "undefined" || !navigator.clipboard) throw "剪贴板不可用";
  try {
    await navigator.clipboard.writeText(text);
  } catch (error) {
    throw error instanceof Error ? error.message || error.name : String(error);
  }
}
