// One generation task as every window keeps it in the shared store, and how a stored value is read
// back into one.

import { isFiniteNumber, isRecord, type JsonRecord } from "@/kit";

export const TASK_KINDS = ["image", "video", "audio"] as const;
export type TaskKind = (typeof TASK_KINDS)[number];

export const TASK_PHASES = ["creating", "submitted", "running", "finalizing", "done", "failed", "orphaned", "paused"] as const;
export type TaskPhase = (typeof TASK_PHASES)[number];

const ACTIVE_PHASES: ReadonlySet<string> = new Set(["creating", "submitted", "running", "finalizing"]);

export type ItemState = "pending" | "success" | "failed";
const ITEM_STATES: ReadonlySet<string> = new Set(["pending", "success", "failed"]);

export interface StoredFileRef {
  md5: string;
  ext: string;
}

export interface TaskItem {
  seq: number;
  state: ItemState;
  progress?: number | null;
  url?: string | null;
  ref?: StoredFileRef;
}

export interface TaskPoll {
  nextAt: number;
  attempts: number;
}

export interface GenerationTask {
  clientTaskId: string;
  userId: string;
  workflowId: string;
  nodeId: string;
  kind: TaskKind;
  model: string;
  source?: "custom";
  params: JsonRecord;
  phase: TaskPhase;
  serverTaskId?: string;
  createdAt: number;
  updatedAt: number;
  poll: TaskPoll;
  progress?: number;
  resultUrls?: string[];
  media?: StoredFileRef[];
  items?: TaskItem[];
  applied: boolean;
  roundId?: string;
  ownerWindow: string;
  error?: string;
}

export function isActivePhase(phase: string): boolean {
  return ACTIVE_PHASES.has(phase);
}

/** Neither active nor final: waits for a token to come back. */
export function isActiveOrPaused(phase: string): boolean {
  return isActivePhase(phase) || phase === "paused";
}

export const RECORD_LIFETIME_MS = 86_400_000;

/** Final and paused records leave a day after their last change; one never written back stays. */
export function hasExpired(task: GenerationTask, now: number): boolean {
  if (isActivePhase(task.phase)) return false;
  if (task.phase === "done" && !task.applied) return false;
  return now - task.updatedAt > RECORD_LIFETIME_MS;
}

/** The djb2 hash of the token in lower-case hexadecimal; empty without a token. */
export function userIdOf(token: string | null): string {
  if (!token) return "";
  let hash = 5381;
  for (let i = 0; i < token.length; i++) hash = (Math.imul(hash, 33) + token.charCodeAt(i)) >>> 0;
  return hash.toString(16);
}

const REFERENCE_PLACEHOLDERS: Readonly<Record<string, (count: number) => string>> = {
  images: (count) => `<${count} 张参考图>`,
  videos: (count) => `<${count} 条参考视频>`,
  audios: (count) => `<${count} 条参考音频>`,
};

/** The parameters as kept in the record: reference lists (large data addresses) become their count. */
export function paramsForRecord(params: JsonRecord): JsonRecord {
  const kept: JsonRecord = { ...params };
  for (const [key, placeholder] of Object.entries(REFERENCE_PLACEHOLDERS)) {
    const list = params[key];
    if (Array.isArray(list)) kept[key] = placeholder(list.length);
  }
  return kept;
}

/** The parameters a custom model's status check may use: the placeholder texts left out. */
export function paramsWithoutPlaceholders(params: JsonRecord): JsonRecord {
  const kept: JsonRecord = { ...params };
  for (const key of Object.keys(REFERENCE_PLACEHOLDERS)) {
    if (typeof kept[key] === "string") delete kept[key];
  }
  return kept;
}

export function newClientTaskId(now: number, randomUuid: (() => string) | undefined, random: () => number): string {
  if (randomUuid) return randomUuid();
  const hex = Math.floor(random() * 0x1_0000_0000).toString(16).padStart(8, "0");
  return `t-${now}-${hex}`;
}

const nonEmptyText = (value: unknown): value is string => typeof value === "string" && value !== "";

function fileRefOf(value: unknown): StoredFileRef | null {
  return isRecord(value) && typeof value.md5 === "string" && typeof value.ext === "string" ? { md5: value.md5, ext: value.ext } : null;
}

function readMedia(value: unknown): StoredFileRef[] | undefined {
  const list = Array.isArray(value) ? value : value === undefined ? [] : [value];
  const refs = list.map(fileRefOf).filter((ref): ref is StoredFileRef => ref !== null);
  return refs.length > 0 ? refs : undefined;
}

function readResultUrls(record: JsonRecord): string[] | undefined {
  if (Array.isArray(record.resultUrls)) return record.resultUrls.filter(nonEmptyText);
  return nonEmptyText(record.resultUrl) ? [record.resultUrl] : undefined;
}

function readItems(value: unknown): TaskItem[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const items: TaskItem[] = [];
  value.forEach((entry: unknown, index) => {
    if (!isRecord(entry) || typeof entry.state !== "string" || !ITEM_STATES.has(entry.state)) return;
    const item: TaskItem = { seq: isFiniteNumber(entry.seq) ? entry.seq : index + 1, state: entry.state as ItemState };
    if (isFiniteNumber(entry.progress)) item.progress = entry.progress;
    if (typeof entry.url === "string") item.url = entry.url;
    const ref = fileRefOf(entry.ref);
    if (ref) item.ref = ref;
    items.push(item);
  });
  return items.sort((a, b) => a.seq - b.seq);
}

/** The record a stored value holds, with defaults for what it lacks; null when it is unusable. */
export function readTaskRecord(value: unknown, now: number): GenerationTask | null {
  if (!isRecord(value)) return null;
  const { clientTaskId, workflowId, nodeId, kind, phase } = value;
  if (!nonEmptyText(clientTaskId) || !nonEmptyText(workflowId) || !nonEmptyText(nodeId)) return null;
  if (typeof kind !== "string" || !(TASK_KINDS as readonly string[]).includes(kind)) return null;
  if (typeof phase !== "string" || !(TASK_PHASES as readonly string[]).includes(phase)) return null;
  const poll = isRecord(value.poll) ? value.poll : {};
  const task: GenerationTask = {
    clientTaskId,
    userId: typeof value.userId === "string" ? value.userId : "",
    workflowId,
    nodeId,
    kind: kind as TaskKind,
    model: typeof value.model === "string" ? value.model : "",
    params: isRecord(value.params) ? value.params : {},
    phase: phase as TaskPhase,
    createdAt: isFiniteNumber(value.createdAt) ? value.createdAt : now,
    updatedAt: isFiniteNumber(value.updatedAt) ? value.updatedAt : now,
    poll: {
      nextAt: isFiniteNumber(poll.nextAt) ? poll.nextAt : 0,
      attempts: isFiniteNumber(poll.attempts) ? poll.attempts : 0,
    },
    applied: value.applied === true,
    ownerWindow: nonEmptyText(value.ownerWindow) ? value.ownerWindow : "main",
  };
  if (value.source === "custom") task.source = "custom";
  if (nonEmptyText(value.serverTaskId)) task.serverTaskId = value.serverTaskId;
  if (isFiniteNumber(value.progress)) task.progress = value.progress;
  const resultUrls = readResultUrls(value);
  if (resultUrls) task.resultUrls = resultUrls;
  const media = readMedia(value.media);
  if (media) task.media = media;
  const items = readItems(value.items);
  if (items) task.items = items;
  const roundId = nonEmptyText(value.roundId) ? value.roundId : nonEmptyText(value.batchId) ? value.batchId : undefined;
  if (roundId) task.roundId = roundId;
  if (typeof value.error === "string") task.error = value.error;
  return task;
}

export function readTaskRecords(value: unknown, now: number): GenerationTask[] {
  if (!Array.isArray(value)) return [];
  return value.map((entry) => readTaskRecord(entry, now)).filter((task): task is GenerationTask => task !== null);
}
