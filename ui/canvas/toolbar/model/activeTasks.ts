// How many generation tasks of a workflow are under way, read from the shared task records.

const ACTIVE_PHASES: ReadonlySet<string> = new Set(["creating", "submitted", "running", "finalizing"]);

/** Records of the workflow in an active phase; anything unreadable counts as no record. */
export function countActiveTasks(records: unknown, workflowId: string): number {
  if (!Array.isArray(records) || !workflowId) return 0;
  let count = 0;
  for (const record of records) {
    if (typeof record !== "object" || record === null) continue;
    const { workflowId: owner, phase } = record as { workflowId?: unknown; phase?: unknown };
    if (owner === workflowId && typeof phase === "string" && ACTIVE_PHASES.has(phase)) count++;
  }
  return count;
}
