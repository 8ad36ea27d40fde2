// Files becoming nodes at a point of the canvas: each accepted file is a node at once, and its
// content is stored into the workflow in the background, a few at a time.

import { MEDIA_KINDS } from "@/nodes/kinds";
import { errorMessageOf } from "@/widgets";
import { beginCompoundEdit } from "../store/compoundEdit";
import { snapPointToGrid } from "../model/placement";
import type { XY } from "../model/types";
import type { CanvasViewApi, ScreenPoint } from "../view/viewApi";
import type { ImportServices } from "./importServices";
import {
  checkSizes,
  emptyFilesToast,
  importItemsOf,
  importNodeOf,
  oversizedToast,
  uploadSummaryToast,
  type ImportItem,
} from "./model/importItems";
import { markFailed } from "./store/pendingMedia";

/** Files stored at once per import. */
export const STORE_WORKERS = 3;
/** Each further file of one import goes this far right of and below the one before. */
export const IMPORT_STEP_PX = 30;

interface PlacedItem {
  item: ImportItem;
  nodeId: string;
}

/** Imports the paths at the client point; answers once the nodes exist, while storing goes on. */
export async function importFiles(
  services: ImportServices,
  view: CanvasViewApi,
  workflowId: string,
  paths: readonly string[],
  point: ScreenPoint,
): Promise<void> {
  if (paths.length === 0) return;
  const anchor = snapPointToGrid(view.screenToCanvas(point));
  const items = importItemsOf(paths);
  if (items.length === 0) return;
  let sizes: number[];
  try {
    sizes = await services.fileSizes(items.map((item) => item.path));
  } catch {
    return;
  }
  const { accepted, oversized, empty } = checkSizes(items, sizes);
  if (oversized.length > 0) services.showError(oversizedToast(oversized));
  if (empty.length > 0) services.showError(emptyFilesToast(empty));
  if (accepted.length === 0) return;

  const placed = placeNodes(services, view, accepted, anchor);
  void storeAll(services, workflowId, placed);
}

function placeNodes(services: ImportServices, view: CanvasViewApi, items: ImportItem[], anchor: XY): PlacedItem[] {
  const edit = beginCompoundEdit(services.store);
  try {
    return items.map((item, i) => {
      const { type, data } = importNodeOf(item);
      const offset = IMPORT_STEP_PX * i;
      const node = view.makeNode(type, { x: anchor.x + offset, y: anchor.y + offset }, data);
      services.pending.set(node.id, { url: null, status: "saving", startedAt: services.now() });
      return { item, nodeId: node.id };
    });
  } finally {
    edit.commit();
  }
}

async function storeAll(services: ImportServices, workflowId: string, placed: PlacedItem[]): Promise<void> {
  let next = 0;
  let failures = 0;
  const worker = async () => {
    while (next < placed.length) {
      if (!(await storeOne(services, workflowId, placed[next++]!))) failures++;
    }
  };
  await Promise.all(Array.from({ length: Math.min(STORE_WORKERS, placed.length) }, worker));
  if (failures > 0) services.showError(uploadSummaryToast(placed.length - failures, failures));
}

/** True when the file was stored and its node now references it. */
async function storeOne(services: ImportServices, workflowId: string, { item, nodeId }: PlacedItem): Promise<boolean> {
  if (!workflowId) {
    services.pending.remove(nodeId);
    return false;
  }
  try {
    const { md5, ext, size } = await services.storeFile(item.kind, workflowId, item.path);
    services.pending.remove(nodeId);
    const field = MEDIA_KINDS[item.kind].dataField;
    const extra = item.kind === "image" ? { imageSlots: undefined } : {};
    services.store.getState().setDataUntracked(nodeId, { [field]: { md5, ext, size }, ...extra });
    return true;
  } catch (error) {
    services.pending.remove(nodeId);
    markFailed(services.pending, nodeId, errorMessageOf(error, "上传失败"), services.now());
    return false;
  }
}
