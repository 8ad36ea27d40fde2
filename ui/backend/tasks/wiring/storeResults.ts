// Storing a task's result addresses as files of its workflow, through the media register of its
// kind, so that each file enters the workflow's manifest.

import { pageMediaRegisters } from "@/canvas";
import { readBodyBytes } from "@/kit";
import { getCanvasHandle, loadCanvasFile } from "@/persistence";
import { backendRuntime } from "../../wiring/runtime";
import { decodeDataAddress, isDataAddress } from "../model/dataAddress";
import { DEFAULT_EXTENSION, extensionOfAddress, extensionOfContentType } from "../model/extensions";
import { downloadFailedMessage, isDownloadTooLarge, TaskMessage } from "../model/messages";
import type { StoredFileRef, TaskKind } from "../model/record";
import type { StoreBound } from "./storeBound";

const BYTES_NAMES: Readonly<Record<TaskKind, string>> = { image: "生成结果", video: "视频", audio: "音频" };
const URL_NAMES: Readonly<Record<TaskKind, string>> = { image: "", video: "视频", audio: "音频" };
const RETRY_WAITS_MS = [1_000, 2_000];

/**
 * The most of a result the page downloads itself. Its download is a second chance for a file the
 * native one could not fetch, held whole in the web process until it is stored: a small file only.
 */
const PAGE_DOWNLOAD_MAX_BYTES = 16 * 1024 * 1024;

/** The workflow's canvas file open in this page, and the kind's manifest read from it. */
export async function openWorkflowFiles(workflowId: string, kind: TaskKind): Promise<void> {
  if (getCanvasHandle(workflowId) === null) await loadCanvasFile(workflowId);
  if (getCanvasHandle(workflowId) !== null) await pageMediaRegisters[kind].initWorkflow(workflowId);
}

/** The file as the page downloads it, or null when it is larger than the page holds. */
async function downloadInPage(address: string, kind: TaskKind, signal: AbortSignal): Promise<{ bytes: Uint8Array; ext: string } | null> {
  const response = await backendRuntime().fetch(address, { method: "GET", signal });
  if (!response.ok) {
    void response.body?.cancel().catch(() => {});
    throw new Error(downloadFailedMessage(response.status));
  }
  const bytes = await readBodyBytes(response, PAGE_DOWNLOAD_MAX_BYTES);
  if (bytes === null) return null;
  return { bytes, ext: extensionOfAddress(address) ?? extensionOfContentType(response.headers.get("content-type"), kind) };
}

async function storeOnce(workflowId: string, kind: TaskKind, address: string, bound: StoreBound): Promise<StoredFileRef> {
  const register = pageMediaRegisters[kind];
  if (isDataAddress(address)) {
    const { bytes, contentType } = decodeDataAddress(address);
    return register.saveBytes(workflowId, bytes, extensionOfContentType(contentType, kind), BYTES_NAMES[kind]);
  }
  const ext = extensionOfAddress(address) ?? DEFAULT_EXTENSION[kind];
  const fromUrl = () => register.uploadUrl(workflowId, address, ext, URL_NAMES[kind], bound.timeLeft());
  if (kind === "image") return fromUrl();
  try {
    return await fromUrl();
  } catch (nativeError) {
    // A file refused for its size is no smaller for the page.
    if (isDownloadTooLarge(nativeError)) throw nativeError;
    const downloaded = await downloadInPage(address, kind, bound.signal);
    // Too large for the page to hold: what stopped the native download is the cause to tell.
    if (downloaded === null) throw nativeError;
    return register.saveBytes(workflowId, downloaded.bytes, downloaded.ext, BYTES_NAMES[kind]);
  }
}

/**
 * Three tries, 1 s and then 2 s apart, while the bound lasts; the last failure is raised. A file
 * refused for its size is not tried again.
 */
export async function storeResult(workflowId: string, kind: TaskKind, address: string, bound: StoreBound): Promise<StoredFileRef> {
  let lastError: unknown = new Error(TaskMessage.STORE_FAILED);
  for (let attempt = 0; attempt <= RETRY_WAITS_MS.length; attempt++) {
    if (attempt > 0) await bound.wait(RETRY_WAITS_MS[attempt - 1]!);
    if (bound.passed) break;
    try {
      const stored = await storeOnce(workflowId, kind, address, bound);
      return { md5: stored.md5, ext: stored.ext || DEFAULT_EXTENSION[kind] };
    } catch (error) {
      lastError = error;
      if (isDownloadTooLarge(error)) break;
    }
  }
  throw lastError;
}
