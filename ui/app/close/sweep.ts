// Tidies a workflow's folder: media that neither the document nor the clipboard's copied nodes
// name any more are moved away by the native sweep.

import { isDesktop, readClipboardPayload, sweepWorkflowAux } from "@/native";
import { collectKeepMd5s } from "@/canvas";

export interface SweptDocument {
  nodes: readonly unknown[];
  edges: readonly unknown[];
}

/** An empty canvas never sweeps; without the clipboard's payload nothing is swept either. */
export async function runAuxSweep(workflowId: string, document: SweptDocument): Promise<void> {
  if (!isDesktop() || workflowId === "" || document.nodes.length === 0) return;
  const keep = new Set<string>();
  collectKeepMd5s(document.nodes, keep);
  collectKeepMd5s(document.edges, keep);
  const payload = await readClipboardPayload();
  if (payload !== null) {
    try {
      collectKeepMd5s(JSON.parse(payload), keep);
    } catch {
      // A payload that is not JSON names no media.
    }
  }
  await sweepWorkflowAux(workflowId, [...keep]);
}
