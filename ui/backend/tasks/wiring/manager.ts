// The page's task manager: loading and recovering the records, the tick, the push socket's news,
// other windows' writes merged in, and the canvas view's attached workflow.

import { canvasStore } from "@/canvas";
import { flushStores, GENERATION_TASKS_KEY, getStoreValue, subscribeMergedStoreKey } from "@/persistence";
import { onPushSocketState, onTaskMessage } from "../../wiring/pushSocket";
import { backendRuntime } from "../../wiring/runtime";
import { getTokens } from "../../wiring/tokens";
import { TaskMessage } from "../model/messages";
import { mergeRemoteRecords } from "../model/merge";
import { hasExpired, isActiveOrPaused, readTaskRecords, type GenerationTask } from "../model/record";
import { parseTaskStatus } from "../model/status";
import { finalizeTask } from "./finalize";
import { refreshWindowList, worksOn } from "./ownership";
import { applyStatus, firstPollDelay, isCustomTask, pollTask } from "./poll";
import { allRecords, findRecord, now, replaceRecords, track, updateRecord, working, writeRecords } from "./records";
import { attachedWorkflow, failTask, processAttachedWorkflow, setAttachedWorkflow } from "./writeBack";

const TICK_MS = 500;
const CREATION_LIMIT_MS = 120_000;

const interrupted = () => new Error(TaskMessage.INTERRUPTED);
const isFollowed = (task: GenerationTask) => task.phase === "submitted" || task.phase === "running";

function tickRecord(task: GenerationTask, at: number): void {
  const id = task.clientTaskId;
  if (task.phase === "creating") {
    if (at - task.updatedAt > CREATION_LIMIT_MS) failTask(id, interrupted());
    return;
  }
  if (task.phase === "paused") {
    if (getTokens().userToken === null || task.poll.nextAt > at) return;
    updateRecord(id, { phase: "running", error: undefined, poll: { attempts: 0, nextAt: at } });
    track(id);
  }
  const current = findRecord(id);
  if (current && isFollowed(current) && current.poll.nextAt <= at) {
    track(id);
    void pollTask(id);
  }
}

function tick(): void {
  void refreshWindowList();
  const at = now();
  for (const task of allRecords()) {
    if (!working.has(task.clientTaskId) && worksOn(task)) tickRecord(task, at);
  }
}

function receivePushedTask(body: unknown): void {
  const status = parseTaskStatus(body);
  if (status === null) return;
  const task = allRecords().find((candidate) => candidate.serverTaskId === status.id);
  if (task && !isCustomTask(task) && worksOn(task)) void applyStatus(task.clientTaskId, status, false);
}

/** An opened socket may have missed news: the followed records are polled at the next tick. */
function pollFollowedNow(): void {
  for (const task of allRecords()) {
    if (isFollowed(task) && worksOn(task)) updateRecord(task.clientTaskId, { poll: { ...task.poll, nextAt: now() } });
  }
}

function mergeOtherWindow(value: unknown, pendingHere: boolean): void {
  const at = now();
  const { records, changed, storeBehind } = mergeRemoteRecords(allRecords(), readTaskRecords(value, at), at);
  // A pending write of this page carries the merge; a stored array that lost records of this page
  // (or holds older copies of them) is written again.
  if (storeBehind || (pendingHere && changed)) {
    replaceRecords(records, false);
    writeRecords();
  } else {
    replaceRecords(records, changed);
  }
  processAttachedWorkflow(false);
}

function recover(at: number): void {
  for (const task of allRecords()) {
    if (!worksOn(task)) continue;
    const id = task.clientTaskId;
    if (task.phase === "creating" && at - task.updatedAt >= CREATION_LIMIT_MS) {
      failTask(id, interrupted());
    } else if (task.phase === "finalizing") {
      void finalizeTask(id, task.resultUrls ?? []);
    } else if (isFollowed(task)) {
      updateRecord(id, { poll: { ...task.poll, nextAt: at + firstPollDelay(task) } });
      track(id);
    }
  }
}

let started = false;

/** Once per page, after its first workflow is loaded. */
export async function initGenerationTasks(): Promise<void> {
  if (started) return;
  started = true;
  const at = now();
  replaceRecords(
    readTaskRecords(getStoreValue(GENERATION_TASKS_KEY), at).filter((task) => !hasExpired(task, at)),
    true,
  );
  // "main" learns which windows are gone before it recovers their records.
  await refreshWindowList();
  recover(now());
  onTaskMessage((body) => receivePushedTask(body));
  onPushSocketState((open) => {
    if (open) pollFollowedNow();
  });
  subscribeMergedStoreKey(GENERATION_TASKS_KEY, mergeOtherWindow);
  // A document loaded into the canvas is the attached workflow's once it shows it.
  canvasStore.subscribe((state, previous) => {
    if (state.documentLoads !== previous.documentLoads) processAttachedWorkflow(false);
  });
  backendRuntime().clock.setInterval(tick, TICK_MS);
  await flushStores().catch(() => {});
}

export function attachWorkflowTasks(workflowId: string): void {
  setAttachedWorkflow(workflowId);
  processAttachedWorkflow(true);
}

export function detachWorkflowTasks(workflowId: string): void {
  if (attachedWorkflow() === workflowId) setAttachedWorkflow(null);
}

export function listGenerationTasks(): readonly GenerationTask[] {
  return allRecords();
}

export function getGenerationTask(clientTaskId: string): GenerationTask | undefined {
  return findRecord(clientTaskId);
}

export function workflowGenerationTasks(workflowId: string): GenerationTask[] {
  return allRecords().filter((task) => task.workflowId === workflowId);
}

export function nodeHasActiveTask(workflowId: string, nodeId: string, exceptClientTaskId?: string): boolean {
  return allRecords().some(
    (task) =>
      task.workflowId === workflowId &&
      task.nodeId === nodeId &&
      task.clientTaskId !== exceptClientTaskId &&
      isActiveOrPaused(task.phase),
  );
}
