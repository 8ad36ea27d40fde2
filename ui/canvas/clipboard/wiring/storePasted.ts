// Stores the files of pasted nodes into the shown workflow from their source paths, in the
// background. A source is copied only when its content has the MD5 the node names: a copy of other
// content would stay in the workflow under its own name, named by no node (and removing it could
// take a file of that name that another node uses). A result is taken only when its MD5 is still the
// node's; then the node points at the stored file and loses its temporary keys, untracked. A
// failure leaves the node as it is: it shows its file as missing and keeps the keys.

import { MEDIA_KINDS } from "@/nodes/kinds";
import type { CanvasNode } from "../../model/types";
import { ownFileOf } from "../model/nodeFiles";
import { SOURCE_PATH_KEY, SOURCE_WORKFLOW_KEY } from "../model/pastePlan";
import type { ClipboardContext } from "./context";

async function storeOne(ctx: ClipboardContext, workflowId: string, node: CanvasNode): Promise<void> {
  const path = node.data[SOURCE_PATH_KEY];
  const file = ownFileOf(node.type, node.data);
  if (typeof path !== "string" || !file) return;
  if ((await ctx.storedFileMd5(path)) !== file.md5) return;
  const saved = await ctx.commands.saveFromPath(file.kind, workflowId, path);
  if (saved.md5 !== file.md5) return;
  await ctx.registers[file.kind].registerExternal(workflowId, saved);
  const state = ctx.store.getState();
  if (state.workflowId !== workflowId) return;
  state.setDataUntracked(node.id, {
    [MEDIA_KINDS[file.kind].dataField]: { md5: saved.md5, ext: saved.ext, size: saved.size },
    [SOURCE_PATH_KEY]: undefined,
    [SOURCE_WORKFLOW_KEY]: undefined,
  });
}

export async function storePastedFiles(ctx: ClipboardContext, workflowId: string, nodes: readonly CanvasNode[]): Promise<void> {
  const pending = nodes.filter((node) => typeof node.data[SOURCE_PATH_KEY] === "string");
  await Promise.all(pending.map((node) => storeOne(ctx, workflowId, node).catch(() => {})));
}
