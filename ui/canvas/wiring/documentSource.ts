// Whether the document the canvas shows for a workflow may be written to that workflow's canvas
// file. One that did not come from the file (the file could not be opened) is never written, so it
// cannot replace the file's; nor is one that was repaired on loading while the file as it was could
// not be kept aside, so that the repair cannot take the only copy of what it dropped.

const notFromFile = new Set<string>();
const originalNotKept = new Set<string>();

function mark(set: Set<string>, workflowId: string, marked: boolean): void {
  if (marked) set.add(workflowId);
  else set.delete(workflowId);
}

export function recordDocumentSource(workflowId: string, fromFile: boolean, originalKept = true): void {
  mark(notFromFile, workflowId, !fromFile);
  mark(originalNotKept, workflowId, !originalKept);
}

export function isDocumentFromFile(workflowId: string): boolean {
  return !notFromFile.has(workflowId);
}

export function isOriginalKept(workflowId: string): boolean {
  return !originalNotKept.has(workflowId);
}
