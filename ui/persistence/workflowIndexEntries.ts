// Reading the stored project list. Entries are kept as they are stored, for the merge writes back
// what this window did not change; the page reads each with fields of the types it relies on. An
// entry that names no project (not a record, no id) is left aside and written back unchanged.

import { isFiniteNumber, isRecord, textOr, type JsonRecord } from "@/kit";
import { NO_TIME, type WorkflowMeta } from "./workflowMeta";

type StoredEntry = JsonRecord & { id: string };

function namesAProject(value: unknown): value is StoredEntry {
  return isRecord(value) && typeof value.id === "string" && value.id !== "";
}

const isTextList = (value: unknown) => Array.isArray(value) && value.every((item) => typeof item === "string");

/** The largest distance from 1970, in milliseconds, that a date can hold. */
const DATE_LIMIT_MS = 8.64e15;

/** A time a project can have: a hand-edited 1e20 is past what a date holds, and none is before 1970. */
const isDateTime = (value: unknown): value is number => isFiniteNumber(value) && value > 0 && value <= DATE_LIMIT_MS;

/**
 * Whether an id can name a workflow folder: "wf-" and 1 to 60 digits, the rule the core holds every
 * workflow id to. An entry with another id (a hand-edited list) has no folder to open or remove.
 */
export function isWorkflowId(id: string): boolean {
  return /^wf-[0-9]{1,60}$/.test(id);
}

/** Optional fields of another type read as absent; a name that is no text reads as the id; a time no date can hold as none; a tag listed twice (hand-edited) once. */
function readableEntry(stored: StoredEntry): WorkflowMeta {
  const entry: JsonRecord = {
    ...stored,
    name: textOr(stored.name, stored.id),
    createdAt: isDateTime(stored.createdAt) ? stored.createdAt : NO_TIME,
    updatedAt: isDateTime(stored.updatedAt) ? stored.updatedAt : NO_TIME,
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
  if (Array.isArray(entry.tags)) entry.tags = [...new Set(entry.tags)];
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
