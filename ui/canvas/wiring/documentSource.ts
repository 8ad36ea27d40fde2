// Whether the document the canvas shows for a workflow came from that workflow's canvas file. One
// that did not (the file could not be opened) is never written, so it cannot replace the file's.

const notFromFile = new Set<string>();

export function recordDocumentSource(workflowId: string, fromFile: boolean): void {
  if (fromFile) notFromFile.delete(workflowId);
  else notFromFile.add(workflowId);
}

export function isDocumentFromFile(workflowId: string): boolean {
  return !notFromFile.has(workflowId);
}
