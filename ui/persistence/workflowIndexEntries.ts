// Reading the stored project list. Entries are kept as they are stored, for the merge writes back
// what this window did not change; the page reads each with fields of the types it relies on. An
// entry that names no project (not a record, no id) is left aside and written back unchanged.

import { isFiniteNumber, isRecord, textOr, type JsonRecord } from "@/kit";
import type { WorkflowMeta } from "./workflowMeta";

type StoredEntry = JsonRecord & { id: string };

function namesAProject(value: unknown): value is StoredEntry {
  return isRecord(value) && typeof value.id === "string" && value.id !== "";
}

const isTextList = (value: unknown) => Array.isArray(value) && value.every((item) => typeof item === "string");

/** Optional fields of another type read as absent; a name that is no text reads as the id. */
function readableEntry(stored: StoredEntry): WorkflowMeta {
  const entry: JsonRecord = {
    ...stored,
    name: textOr(stored.name, stored.id),
    createdAt: isFiniteNumber(stored.createdAt) ? stored.createdAt : 0,
    updatedAt: isFiniteNumber(stored.updatedAt) ? stored.updatedAt : 0,
  };
  const optional: [string, (value: unknown) => boolean][] = [
    ["description", (value) => typeof value === "string"],
    ["tags", isTextList],
    ["pinned", (value) => typeof value === "boolean"],
    ["stats", isRecord],
    ["cover", (value) => isRecord(value) && typeof value.path === "string"],
  ];
  for (const [key, readable] of optional) {
    if (key in entry && !readable(entry[key])) delete entry[key];
  }
  return entry as unknown as WorkflowMeta;
}

/** The stored list's projects as they are stored, for the merge. */
export function storedEntries(list: readonly unknown[]): WorkflowMeta[] {
  return list.filter(namesAProject) as unknown as WorkflowMeta[];
}

/** The stored list's projects as the page reads them. */
export function readableEntries(list: readonly unknown[]): WorkflowMeta[] {
  return list.filter(namesAProject).map(readableEntry);
}

/** What the stored list holds that names no project, to be written back as it is. */
export function entriesLeftAside(list: readonly unknown[]): unknown[] {
  return list.filter((entry) => !namesAProject(entry));
}
