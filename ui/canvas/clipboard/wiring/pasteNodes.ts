// Pasting a payload's nodes: one undo step that adds them selected, a save, and then, in the
// background, the files of nodes from another workflow stored into this one.

import { edgeId, nodeId } from "../../model/ids";
import { compoundEdit } from "../../store/compoundEdit";
import type { CanvasViewApi } from "../../view/viewApi";
import { ownFileOf, type NodeFile } from "../model/nodeFiles";
import { pasteEntries, type PasteEntry } from "../model/pasteEntries";
import { planPaste } from "../model/pastePlan";
import { selectOnly } from "../store/selectOnly";
import type { ReadPayload } from "../model/payloadReading";
import { isStoredFilePath, needsStoring } from "../model/sourceFile";
import { pasteAnchor } from "./anchor";
import type { ClipboardContext } from "./context";
import { storePastedFiles } from "./storePasted";

/** Which entries bring a file this workflow lacks from a path that names a stored file of this application. */
async function sourceFilter(ctx: ClipboardContext, workflowId: string, entries: readonly PasteEntry[]) {
  const knows = (file: NodeFile) => ctx.registers[file.kind].getEntry(workflowId, file.md5) !== null;
  const wanted = new Map<PasteEntry, { path: string; file: NodeFile }>();
  for (const entry of entries) {
    const file = ownFileOf(entry.type, entry.data);
    if (entry.srcPath !== null && needsStoring(entry.srcWf, file, { workflowId, knows })) {
      wanted.set(entry, { path: entry.srcPath, file });
    }
  }
  const dataDir = wanted.size > 0 && workflowId !== "" ? await ctx.appDataDir() : null;
  return (entry: PasteEntry): boolean => {
    const source = wanted.get(entry);
    return dataDir !== null && source !== undefined && isStoredFilePath(source.path, dataDir, source.file);
  };
}

export async function pastePayloadNodes(ctx: ClipboardContext, view: CanvasViewApi, payload: ReadPayload): Promise<void> {
  const entries = pasteEntries(payload.nodes);
  const workflowId = view.workflowId;
  const keepsSource = await sourceFilter(ctx, workflowId, entries);
  const anchor = pasteAnchor(view, ctx.snapEnabled());
  const plan = planPaste(entries, payload.edges, anchor, { nodeId, edgeId }, keepsSource);
  if (plan.nodes.length === 0) return;
  compoundEdit(ctx.store, () => {
    const state = ctx.store.getState();
    state.addNodes(plan.nodes);
    state.addEdges(plan.edges);
    selectOnly(ctx.store, plan.nodes.map((node) => node.id));
  });
  await view.flushSave().catch(() => {});
  void storePastedFiles(ctx, workflowId, plan.nodes);
}
