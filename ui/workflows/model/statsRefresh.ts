// Which entries the home view gives new statistics when it opens.

import type { WorkflowMeta } from "../wiring/records";

export const STATS_VERSION = 1;

export function hasOutdatedStats(entry: WorkflowMeta): boolean {
  const { stats, cover } = entry;
  if (!stats || stats.at !== entry.updatedAt || stats.cv !== STATS_VERSION) return true;
  return cover !== undefined && !cover.kind;
}
