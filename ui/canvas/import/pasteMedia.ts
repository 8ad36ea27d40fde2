// Pasted media becoming a node: shown at once from memory, then stored into the workflow, from
// the copied file when the clipboard names it, else from the pasted bytes.

import { blobSlices, fileNameOf, md5OfPieces } from "@/kit";
import { MEDIA_KINDS } from "@/nodes/kinds";
import { errorMessageOf } from "@/widgets";
import type { CanvasNode, MediaRef, XY } from "../model/types";
import { snapPointToGrid } from "../model/placement";
import { compoundEdit } from "../store/compoundEdit";
import type { CanvasViewApi, ScreenPoint } from "../view/viewApi";
import type { ImportServices } from "./importServices";
import { mediaNodeData } from "./model/importItems";
import type { PastedType } from "./model/pasteTypes";
import { markFailed } from "./store/pendingMedia";

export interface PastedMedia extends PastedType {
  content: Blob;
  /** The copied file the content came from, when the paste names one. */
  sourceName: string | null;
}

/** Adds the node for the pasted media and answers it; storing goes on in the background. */
export function pasteMedia(services: ImportServices, view: CanvasViewApi, media: PastedMedia): CanvasNode {
  const t = services.now();
  const url = services.createObjectUrl(media.content);
  const position = pastePosition(services, view);
  let registered: string | null = null;
  let node: CanvasNode;
  try {
    node = compoundEdit(services.store, () => {
      const made = view.makeNode(media.kind, position, mediaNodeData(media.kind, `${media.kind}-${t}`));
      services.pending.set(made.id, { url, status: "saving", startedAt: t });
      registered = made.id;
      selectOnly(services, made.id);
      return made;
    });
  } catch (error) {
    if (registered === null) services.releaseObjectUrl(url);
    else services.pending.remove(registered);
    throw error;
  }
  void view.flushSave();
  void storePasted(services, view.workflowId, node.id, media, `paste-${t}`);
  return node;
}

function pastePosition(services: ImportServices, view: CanvasViewApi): XY {
  const at = view.screenToCanvas(pointerOrCentre(view));
  return services.snapEnabled() ? snapPointToGrid(at) : at;
}

/** The last pointer position; before the pointer ever moved, the canvas centre. */
export function pointerOrCentre(view: CanvasViewApi): ScreenPoint {
  const pointer = view.lastPointer();
  if (pointer) return pointer;
  const rect = view.canvasElement()?.getBoundingClientRect();
  return rect ? { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 } : { x: 0, y: 0 };
}

function selectOnly(services: ImportServices, id: string): void {
  const { nodes, applyNodeChanges } = services.store.getState();
  applyNodeChanges([
    ...nodes.filter((n) => n.id !== id && n.selected).map((n) => ({ type: "select" as const, id: n.id, selected: false })),
    { type: "select", id, selected: true },
  ]);
}

async function storePasted(
  services: ImportServices,
  workflowId: string,
  nodeId: string,
  media: PastedMedia,
  name: string,
): Promise<void> {
  try {
    let stored = media.sourceName === null ? null : await storeFromCopiedFile(services, workflowId, media);
    if (stored === null) {
      services.pending.mark(nodeId, "saving-bytes");
      const bytes = new Uint8Array(await media.content.arrayBuffer());
      stored = await services.storeBytes(media.kind, workflowId, bytes, media.ext, name);
      stored = { md5: stored.md5, ext: stored.ext, size: bytes.byteLength };
    }
    services.pending.remove(nodeId);
    const { md5, ext, size } = stored;
    services.store.getState().setDataUntracked(nodeId, { [MEDIA_KINDS[media.kind].dataField]: { md5, ext, size } });
  } catch (error) {
    services.pending.remove(nodeId);
    markFailed(services.pending, nodeId, errorMessageOf(error, "粘贴保存失败"), services.now());
  }
}

/**
 * Stores the clipboard's copy of the pasted file by its path. Another file may carry the same name,
 * so it is stored only when its content hashes like the pasted content: a copy of other content
 * would stay in the workflow, named by no node (and removing it could take a file of that name
 * that another node uses).
 */
async function storeFromCopiedFile(services: ImportServices, workflowId: string, media: PastedMedia): Promise<MediaRef | null> {
  try {
    const path = copiedFilePath(await services.clipboardFilePaths(), media.sourceName!);
    if (path === null) return null;
    const [size] = await services.fileSizes([path]);
    if (size !== media.content.size) return null;
    const md5 = await md5OfPieces(blobSlices(media.content));
    return await services.storeFileOfMd5(media.kind, workflowId, path, md5);
  } catch {
    return null;
  }
}

/** The path equal to the file's name, else the first whose last component is that name (case ignored). */
export function copiedFilePath(paths: readonly string[], name: string): string | null {
  const wanted = name.toLowerCase();
  return (
    paths.find((path) => path.toLowerCase() === wanted) ??
    paths.find((path) => fileNameOf(path).toLowerCase() === wanted) ??
    null
  );
}

