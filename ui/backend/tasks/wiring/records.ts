// This page's copy of the task records and what it keeps beside them: which records it works on
// right now, which it tracks, and the waiters of the tasks started here.

import { GENERATION_TASKS_KEY, setStoreValue } from "@/persistence";
import { createListeners } from "../../model/listeners";
import { backendRuntime } from "../../wiring/runtime";
import type { GenerationTask, StoredFileRef } from "../model/record";

export interface TaskOutcome {
  task: GenerationTask;
  media: StoredFileRef[];
}

interface Waiter {
  resolve(outcome: TaskOutcome): void;
  reject(error: unknown): void;
}

let records: GenerationTask[] = [];
const changeListeners = createListeners<[]>();
/** Records a submission or poll of this page is working on. */
export const working = new Set<string>();
/** Records whose results this page is storing. */
export const finalizing = new Set<string>();
const tracked = new Set<string>();
const waiters = new Map<string, Waiter>();

export const now = () => backendRuntime().clock.now();

export function allRecords(): readonly GenerationTask[] {
  return records;
}

export function findRecord(clientTaskId: string): GenerationTask | undefined {
  return records.find((task) => task.clientTaskId === clientTaskId);
}

export function onRecordsChange(listener: () => void): () => void {
  return changeListeners.add(listener);
}

/** Writes the whole list under the shared key; the file follows after the store's write delay. */
export function writeRecords(): void {
  setStoreValue(GENERATION_TASKS_KEY, records);
  changeListeners.notify();
}

/** Takes a list without writing it (loaded or merged from the store). */
export function replaceRecords(next: GenerationTask[], tell: boolean): void {
  records = next;
  if (tell) changeListeners.notify();
}

export function addRecord(task: GenerationTask): void {
  records = [...records, task];
  writeRecords();
}

/** Changes a record (its `updatedAt` becomes now) and writes the list; answers the new record. */
export function updateRecord(clientTaskId: string, patch: Partial<GenerationTask>): GenerationTask | undefined {
  const index = records.findIndex((task) => task.clientTaskId === clientTaskId);
  if (index < 0) return undefined;
  const next: GenerationTask = { ...records[index]!, ...patch, updatedAt: now() };
  for (const key of Object.keys(patch) as (keyof GenerationTask)[]) {
    if (patch[key] === undefined) delete next[key];
  }
  records = records.slice();
  records[index] = next;
  writeRecords();
  return next;
}

export function track(clientTaskId: string): void {
  tracked.add(clientTaskId);
}

export function untrack(clientTaskId: string): void {
  tracked.delete(clientTaskId);
}

export function trackedTaskCount(): { total: number } {
  return { total: tracked.size };
}

export function hasTrackedTasks(): boolean {
  return tracked.size > 0;
}

export function addWaiter(clientTaskId: string): Promise<TaskOutcome> {
  const done = new Promise<TaskOutcome>((resolve, reject) => waiters.set(clientTaskId, { resolve, reject }));
  // The panel handles the outcome; an unwatched rejection is no page error.
  done.catch(() => {});
  return done;
}

export function hasWaiter(clientTaskId: string): boolean {
  return waiters.has(clientTaskId);
}

function takeWaiter(clientTaskId: string): Waiter | undefined {
  const waiter = waiters.get(clientTaskId);
  waiters.delete(clientTaskId);
  if (waiter) untrack(clientTaskId);
  return waiter;
}

export function resolveWaiter(clientTaskId: string, outcome: TaskOutcome): void {
  takeWaiter(clientTaskId)?.resolve(outcome);
}

export function rejectWaiter(clientTaskId: string, error: unknown): void {
  takeWaiter(clientTaskId)?.reject(error);
}
