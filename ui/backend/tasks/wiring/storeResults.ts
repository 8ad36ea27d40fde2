// Storing a task's result addresses as files of its workflow, through the media register of its
// kind, so that each file enters the workflow's manifest.

import { pageMediaRegisters } from "@/canvas";
import { readBodyBytes } from "@/kit";
import { getCanvasHandle, loadCanvasFile } from "@/persistence";
import { backendRuntime } from "../../wiring/runtime";
import { decodeDataAddress, isDataAddress } from "../model/dataAddress";
import { DEFAULT_EXTENSION, extensionOfAddress, extensionOfContentType } from "../model/extensions";
import { downloadFailedMessage, downloadTooLargeMessage, TaskMessage } from "../model/messages";
import type { StoredFileRef, TaskKind } from "../model/record";

const BYTES_NAMES: Readonly<Record<TaskKind, string>> = { image: "生成结果", video: "视频", audio: "音频" };
const URL_NAMES: Readonly<Record<TaskKind, string>> = { image: "", video: "视频", audio: "音频" };
const RETRY_WAITS_MS = [1_000, 2_000];
const MB = 1024 * 1024;

/** The kinds whose results the page downloads itself when the native download fails. */
type DownloadedKind = Exclude<TaskKind, "image">;
/** The page's own download takes no more of a file than the native one would. */
const DOWNLOAD_MAX_BYTES: Readonly<Record<DownloadedKind, number>> = { video: 2048 * MB, audio: 500 * MB };

/** The workflow's canvas file open in this page, and the kind's manifest read from it. */
export async function openWorkflowFiles(workflowId: string, kind: TaskKind): Promise<void> {
  if (getCanvasHandle(workflowId) === null) await loadCanvasFile(workflowId);
  if (getCanvasHandle(workflowId) !== null) await pageMediaRegisters[kind].initWorkflow(workflowId);
}

async function downloadInPage(address: string, kind: DownloadedKind): Promise<{ bytes: Uint8Array; ext: string }> {
  const response = await backendRuntime().fetch(address, { method: "GET" });
  if (!response.ok) throw new Error(downloadFailedMessage(response.status));
  const bytes = await readBodyBytes(response, DOWNLOAD_MAX_BYTES[kind]);
  if (bytes === null) throw new Error(downloadTooLargeMessage(DOWNLOAD_MAX_BYTES[kind]));
  return { bytes, ext: extensionOfAddress(address) ?? extensionOfContentType(response.headers.get("content-type"), kind) };
}

async function storeOnce(workflowId: string, kind: TaskKind, address: string): Promise<StoredFileRef> {
  const register = pageMediaRegisters[kind];
  if (isDataAddress(address)) {
    const { bytes, contentType } = decodeDataAddress(address);
    return register.saveBytes(workflowId, bytes, extensionOfContentType(contentType, kind), BYTES_NAMES[kind]);
  }
  const ext = extensionOfAddress(address) ?? DEFAULT_EXTENSION[kind];
  if (kind === "image") return register.uploadUrl(workflowId, address, ext, URL_NAMES.image);
  try {
    return await register.uploadUrl(workflowId, address, ext, URL_NAMES[kind]);
  } catch {
    // The native download failed; the page tries the address itself.
    const downloaded = await downloadInPage(address, kind);
    return register.saveBytes(workflowId, downloaded.bytes, downloaded.ext, BYTES_NAMES[kind]);
  }
}

const wait = (ms: number) => new Promise<void>((resolve) => backendRuntime().clock.setTimeout(resolve, ms));

/** Three tries, 1 s and then 2 s apart; the last failure is raised. */
export async function storeResult(workflowId: string, kind: TaskKind, address: string): Promise<StoredFileRef> {
  let lastError: unknown = new Error(TaskMessage.STORE_FAILED);
  for (let attempt = 0; attempt <= RETRY_WAITS_MS.length; attempt++) {
    if (attempt > 0) await wait(RETRY_WAITS_MS[attempt - 1]!);
    try {
      const stored = await storeOnce(workflowId, kind, address);
      return { md5: stored.md5, ext: stored.ext || DEFAULT_EXTENSION[kind] };
    } catch (error) {
      lastError = error;
    }
  }
  throw lastError;
}
