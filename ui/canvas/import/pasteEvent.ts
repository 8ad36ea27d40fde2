// The window's paste event: files copied in a file manager are imported like a drop, pasted media
// without a file becomes a node of its own; node payloads are left to the node paste.

import type { CanvasViewApi, ScreenPoint } from "../view/viewApi";
import type { ImportServices } from "./importServices";
import { EMPTY_PASTE_MESSAGE, importItemOf, isClipboardPayloadFile } from "./model/importItems";
import { clipboardMediaType, pastedFileType } from "./model/pasteTypes";
import { pasteMedia, pointerOrCentre, type PastedMedia } from "./pasteMedia";

/** What the system clipboard's asynchronous reading gives. */
export interface SystemClipboardItem {
  readonly types: readonly string[];
  getType(type: string): Promise<Blob>;
}

export interface PasteEventServices extends ImportServices {
  /** True when the native clipboard holds a node payload of the current version. */
  holdsNodePayload(): Promise<boolean>;
  /** The system clipboard's items; empty when it cannot be read. Called while the event is handled. */
  readSystemClipboard(): Promise<readonly SystemClipboardItem[]>;
  importPaths(view: CanvasViewApi, paths: readonly string[], point: ScreenPoint): Promise<void>;
}

interface EventFile {
  type: string;
  file: File;
}

export async function handlePasteEvent(
  services: PasteEventServices,
  view: CanvasViewApi,
  event: Pick<ClipboardEvent, "clipboardData" | "preventDefault">,
): Promise<void> {
  const data = event.clipboardData;
  if (!data) return;
  // The event's data is unreadable once the handler has returned: take the files now.
  const files = eventFiles(data);
  const holdsFiles = files.length > 0 || data.types.includes("Files") || namesLocalFiles(data);
  if (holdsFiles) event.preventDefault();
  // The web view allows reading the system clipboard only while the event is being handled.
  const systemItems = services.readSystemClipboard();

  if (await services.holdsNodePayload()) return;
  if (holdsFiles) {
    const paths = (await services.clipboardFilePaths()).filter((p) => !isClipboardPayloadFile(p) && importItemOf(p));
    if (paths.length > 0) {
      await services.importPaths(view, paths, pointerOrCentre(view));
      return;
    }
  }
  const media = mediaOfEventFiles(files) ?? (await mediaOfSystemClipboard(await systemItems));
  // No bytes would be a node that shows nothing.
  if (media?.content.size === 0) services.showError(EMPTY_PASTE_MESSAGE);
  else if (media) pasteMedia(services, view, media);
}

/**
 * The web view shows files copied in a file manager as a list of addresses, not as files, and
 * hides file addresses from the page: a list that reads empty or names a file counts as files.
 */
function namesLocalFiles(data: DataTransfer): boolean {
  if (!data.types.includes("text/uri-list")) return false;
  const lines = data
    .getData("text/uri-list")
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== "" && !line.startsWith("#"));
  return lines.length === 0 || lines.some((line) => line.toLowerCase().startsWith("file:"));
}

function eventFiles(data: DataTransfer): EventFile[] {
  return Array.from(data.items ?? []).flatMap((item) => {
    const file = item.kind === "file" ? item.getAsFile() : null;
    return file ? [{ type: item.type, file }] : [];
  });
}

function mediaOfEventFiles(files: readonly EventFile[]): PastedMedia | null {
  for (const { type, file } of files) {
    const pasted = pastedFileType(type);
    if (pasted) return { ...pasted, content: file, sourceName: file.name };
  }
  return null;
}

async function mediaOfSystemClipboard(items: readonly SystemClipboardItem[]): Promise<PastedMedia | null> {
  try {
    for (const item of items) {
      for (const type of item.types) {
        const pasted = clipboardMediaType(type);
        if (pasted) return { ...pasted, content: await item.getType(type), sourceName: null };
      }
    }
  } catch {
    // An unreadable clipboard pastes nothing.
  }
  return null;
}
