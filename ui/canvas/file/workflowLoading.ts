/** The order in which a workflow's canvas file, registers and document come into the page. */

import { isRecord } from "@/kit";
import { countRepair, type LoadRepairKind, type LoadRepairs } from "../model/loadRepairs";
import { normalizeDocument } from "../model/normalize";
import type { CanvasDocument } from "../model/types";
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

/** The canvas view shows the document; loading it counts as a change, so an autosave writes it. */
export function showWorkflow(
  store: CanvasStore,
  registers: MediaRegisters,
  workflowId: string,
  document: CanvasDocument,
): Promise<void> {
  store.getState().loadDocument(document, workflowId);
  return initRegisters(registers, workflowId);
}

export interface StoredDocument {
  document: CanvasDocument;
  /** What reading it had to drop or change; empty when the file is shown as it is. */
  repairs: LoadRepairs;
}

/**
 * The document of a canvas file's "data". A file without data is a new, empty canvas. A list that is
 * missing reads as empty and the other list is kept; a list of another type, or data that is no
 * record, cannot be read and counts as empty too.
 */
export function readStoredDocument(data: unknown): StoredDocument {
  const repairs: LoadRepairs = {};
  if (data === undefined) return { document: { nodes: [], edges: [] }, repairs };
  if (!isRecord(data)) {
    countRepair(repairs, "documentUnreadable");
    return { document: { nodes: [], edges: [] }, repairs };
  }
  const nodes = storedList(data.nodes, "nodeListMissing", "nodeListUnreadable", repairs);
  const edges = storedList(data.edges, "edgeListMissing", "edgeListUnreadable", repairs);
  return { document: normalizeDocument({ nodes, edges }, repairs), repairs };
}

function storedList(value: unknown, missing: LoadRepairKind, unreadable: LoadRepairKind, repairs: LoadRepairs): readonly unknown[] {
  if (Array.isArray(value)) return value;
  countRepair(repairs, value === undefined ? missing : unreadable);
  return [];
}
