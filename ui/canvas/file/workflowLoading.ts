/** The order in which a workflow's canvas file, registers and document come into the page. */

import { isRecord } from "@/kit";
import type { LoadedDocument } from "../model/normalize";
import type { CanvasStore } from "../store/canvasStore";
import { initRegisters, type MediaRegisters } from "./mediaRegisters";

/** Opens the canvas file (keeping its handle) and answers its cached "data". */
export type CanvasFileLoader = (workflowId: string) => Promise<unknown>;

/** Before a workflow is shown: open its canvas file, then read the four manifests through it. */
export async function prepareWorkflow(
  workflowId: string,
  loadCanvasFile: CanvasFileLoader,
  registers: MediaRegisters,
): Promise<unknown> {
  const data = await loadCanvasFile(workflowId);
  await initRegisters(registers, workflowId);
  return data;
}

/** The canvas view shows the stored data; anything without node and edge lists starts empty. */
export function showWorkflow(
  store: CanvasStore,
  registers: MediaRegisters,
  workflowId: string,
  storedData: unknown,
): Promise<void> {
  store.getState().loadDocument(documentFromStoredData(storedData), workflowId);
  return initRegisters(registers, workflowId);
}

export function documentFromStoredData(data: unknown): LoadedDocument {
  if (isRecord(data) && Array.isArray(data.nodes) && Array.isArray(data.edges)) {
    return { nodes: data.nodes, edges: data.edges };
  }
  return { nodes: [], edges: [] };
}
