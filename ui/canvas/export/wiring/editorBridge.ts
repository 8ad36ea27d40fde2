// The page's hand-over: the shown workflow's media from its manifests, its name from the workflow
// index, the editor paths from the settings, and the native bridge commands.

import { openInJianying, openInResolve, type BridgeResult } from "@/native";
import { getSettings, getWorkflowIndex } from "@/persistence";
import { canvasStore } from "../../store/canvasStore";
import { pageMediaRegisters } from "../../wiring";
import { collectExportMedia, type ManifestLookup } from "../model/exportMedia";
import type { EditorId } from "../model/editors";

/** An empty path leaves the choice of the executable to the bridge. */
const pathOrNull = (path: string) => (path === "" ? null : path);

function manifestLookup(workflowId: string): ManifestLookup {
  return (kind, md5) => {
    const entry = pageMediaRegisters[kind].getEntry(workflowId, md5);
    return entry && entry.path !== "" ? { path: entry.path, name: entry.name, ext: entry.ext } : null;
  };
}

export function callEditorBridge(editor: EditorId): Promise<BridgeResult> {
  const { editors } = getSettings();
  if (editor === "jianying") return openInJianying(pathOrNull(editors.jianyingExe));
  const { workflowId, nodes } = canvasStore.getState();
  const project = getWorkflowIndex().find((entry) => entry.id === workflowId)?.name ?? "";
  return openInResolve({
    project,
    ...collectExportMedia(nodes, manifestLookup(workflowId)),
    resolveExe: pathOrNull(editors.resolveExe),
  });
}
