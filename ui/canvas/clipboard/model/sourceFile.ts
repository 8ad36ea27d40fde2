// Whether a pasted node's file is stored into the shown workflow from its source path. The path
// comes from the clipboard, which any program can fill: only a stored file of this application's
// data folder that is named after the node's own reference is accepted, never an arbitrary file.

import { MEDIA_KINDS } from "@/nodes/kinds";
import type { NodeFile } from "./nodeFiles";

const WORKFLOW_ID = /^wf-[0-9]{1,60}$/;
const MD5 = /^[0-9a-f]{32}$/;
const STORED_EXT = /^[a-z0-9]{1,5}$/i;

export function isWorkflowId(value: string): boolean {
  return WORKFLOW_ID.test(value);
}

/** `<dataDir>/canvases/<workflow id>/<the kind's folder>/<md5>.<ext>`, with one separator throughout. */
export function isStoredFilePath(path: string, dataDir: string, file: NodeFile): boolean {
  const root = dataDir.replace(/[\\/]+$/, "");
  if (root === "" || !path.startsWith(root)) return false;
  const separator = path[root.length];
  if (separator !== "/" && separator !== "\\") return false;
  const parts = path.slice(root.length + 1).split(separator);
  if (parts.length !== 4) return false;
  const [canvases, workflowId, folder, name] = parts as [string, string, string, string];
  const dot = name.indexOf(".");
  return (
    canvases === "canvases" &&
    isWorkflowId(workflowId) &&
    folder === MEDIA_KINDS[file.kind].folder &&
    MD5.test(file.md5) &&
    dot > 0 &&
    name.slice(0, dot) === file.md5 &&
    STORED_EXT.test(name.slice(dot + 1))
  );
}

export interface StoringContext {
  /** The workflow pasted into. */
  workflowId: string;
  /** Whether that workflow's register of the kind knows the MD5. */
  knows(file: NodeFile): boolean;
}

/** A node from another workflow whose file this workflow does not hold yet. */
export function needsStoring(srcWf: string, file: NodeFile | null, target: StoringContext): file is NodeFile {
  return file !== null && srcWf !== target.workflowId && !target.knows(file);
}
