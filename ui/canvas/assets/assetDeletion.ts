// Deleting stored files from the asset library: one asset together with the nodes that use it, or
// every asset that nothing uses.

import { errorMessageOf } from "@/widgets";
import type { CanvasStore } from "../store/canvasStore";
import type { CanvasNode } from "../model/types";
import { assetUsers, md5sNamedBy, type LibraryRegisters } from "./model/assetUsers";
import { LIBRARY_KINDS, libraryItemsOf, type LibraryItem } from "./model/libraryItems";

export interface AssetDeletionDeps {
  workflowId: string;
  registers: LibraryRegisters;
  store: CanvasStore;
  /** Asks whether to delete the asset with its `count` users; answers the choice. */
  confirmDelete(count: number, name: string): Promise<boolean>;
  toast(kind: "success" | "error", message: string): void;
  /** The nodes of the copied payloads that a paste could bring back. */
  payloadNodes(): Promise<CanvasNode[]>;
  /** The asset's file is gone: the player and the preview let go of it. */
  released(item: LibraryItem): void;
}

const lockedMessage = (count: number) => `有 ${count} 个已锁定的节点正在使用这个素材,先解锁再删除`;

/** Deletes the file and its manifest entry; answers the error text when that failed. */
async function removeFile(item: LibraryItem, deps: AssetDeletionDeps): Promise<string | null> {
  try {
    await deps.registers[item.kind].removeEntry(deps.workflowId, item.entry.md5);
  } catch (error) {
    return errorMessageOf(error, "未知错误");
  }
  deps.released(item);
  return null;
}

function usersNow(item: LibraryItem, deps: AssetDeletionDeps): CanvasNode[] {
  return assetUsers(deps.registers[item.kind], deps.store.getState().nodes, item.entry.md5);
}

/** Refused while a locked node uses it; asked first when any node does. */
export async function deleteAsset(item: LibraryItem, deps: AssetDeletionDeps): Promise<void> {
  let users = usersNow(item, deps);
  if (users.length > 0) {
    const locked = users.filter((node) => node.data.locked === true).length;
    if (locked > 0) {
      deps.toast("error", lockedMessage(locked));
      return;
    }
    if (!(await deps.confirmDelete(users.length, item.name))) return;
    // The canvas may have changed while the dialog was open.
    users = usersNow(item, deps);
    const lockedMeanwhile = users.filter((node) => node.data.locked === true).length;
    if (lockedMeanwhile > 0) {
      deps.toast("error", lockedMessage(lockedMeanwhile));
      return;
    }
  }
  const failure = await removeFile(item, deps);
  if (failure !== null) {
    deps.toast("error", `删除素材失败: ${failure}`);
    return;
  }
  if (users.length > 0) deps.store.getState().removeNodes(users.map((node) => node.id));
}

/** Every stored image, video and audio file, in that order. */
export function allLibraryItems(registers: LibraryRegisters, workflowId: string): LibraryItem[] {
  return LIBRARY_KINDS.flatMap((kind) => libraryItemsOf(kind, registers[kind].getManifest(workflowId), () => null));
}

/**
 * Deletes, one after another, the files that no node names: neither on the canvas nor in its undo
 * history nor in a copied payload, since an undo or a paste would bring back nodes without a file.
 */
export async function clearUnusedAssets(deps: AssetDeletionDeps): Promise<void> {
  const copied = await deps.payloadNodes();
  const { nodes, pastStates, futureStates } = deps.store.getState();
  const named = md5sNamedBy(deps.registers, [
    nodes,
    ...pastStates.map((state) => state.nodes),
    ...futureStates.map((state) => state.nodes),
    copied,
  ]);
  const candidates = allLibraryItems(deps.registers, deps.workflowId).filter((item) => !named[item.kind].has(item.entry.md5));
  if (candidates.length === 0) {
    deps.toast("success", "没有未引用的素材");
    return;
  }
  let failures = 0;
  for (const item of candidates) {
    if ((await removeFile(item, deps)) !== null) failures++;
  }
  const cleared = candidates.length - failures;
  if (failures === 0) deps.toast("success", `已清除 ${cleared} 个未引用的素材`);
  else deps.toast("error", `已清除 ${cleared} 个,${failures} 个删除失败`);
}
