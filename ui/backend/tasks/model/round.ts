// Writing finished records into their node: which records go together, which files they stored,
// and the node fields that follow.

import type { NodeData } from "@/canvas";
import type { GenerationTask, StoredFileRef, TaskKind } from "./record";

const isSettled = (task: GenerationTask) =>
  task.applied || task.phase === "done" || task.phase === "failed" || task.phase === "orphaned";

/** The records written together with this one, oldest first. */
export function roundOf(records: readonly GenerationTask[], task: GenerationTask): GenerationTask[] {
  if (task.roundId === undefined) return [task];
  const round = records.filter(
    (other) => other.roundId === task.roundId && other.workflowId === task.workflowId && other.nodeId === task.nodeId,
  );
  return round.map((other, index) => ({ other, index })).sort((a, b) => a.other.createdAt - b.other.createdAt || a.index - b.index).map(({ other }) => other);
}

export function isRoundSettled(round: readonly GenerationTask[]): boolean {
  return round.every(isSettled);
}

/** The stored files of the round's finished records, in order, each MD5 once. */
export function roundMedia(round: readonly GenerationTask[]): StoredFileRef[] {
  const seen = new Set<string>();
  const media: StoredFileRef[] = [];
  for (const task of round) {
    if (task.phase !== "done" && !task.applied) continue;
    for (const file of task.media ?? []) {
      if (seen.has(file.md5)) continue;
      seen.add(file.md5);
      media.push(file);
    }
  }
  return media;
}

/** Each record's items, or the record itself as one item when it has none. */
function roundItemStates(round: readonly GenerationTask[]): string[] {
  return round.flatMap((task) =>
    task.items && task.items.length > 0 ? task.items.map((item) => item.state) : [task.phase === "failed" ? "failed" : "success"],
  );
}

function imageSlots(round: readonly GenerationTask[]): NodeData["imageSlots"] {
  const states = roundItemStates(round);
  const failed = states.flatMap((state, index) => (state === "failed" ? [index] : []));
  return failed.length > 0 && failed.length < states.length ? { total: states.length, failed } : undefined;
}

/** The node's fields after the round's files arrived; `storedName` is the image's name without extension. */
export function resultPatch(
  kind: TaskKind,
  data: NodeData,
  round: readonly GenerationTask[],
  media: readonly StoredFileRef[],
  storedName: (file: StoredFileRef) => string,
): Partial<NodeData> {
  const first = media[0]!;
  const label = typeof data.label === "string" ? data.label.trim() : "";
  switch (kind) {
    case "image":
      return {
        image: first,
        images: media.length >= 2 ? [...media] : undefined,
        imageSlots: imageSlots(round),
        generating: false,
        label: label || storedName(first) || `image.${first.ext}`,
      };
    case "video":
      return { video: first, generating: false, label: label || `video.${first.ext}` };
    case "audio":
      return { audio: first, generating: false };
  }
}

/** The node's progress: its newest record, averaged over that record's round. */
export function nodeProgress(records: readonly GenerationTask[], workflowId: string, nodeId: string): number {
  let newest: GenerationTask | null = null;
  for (const task of records) {
    if (task.workflowId !== workflowId || task.nodeId !== nodeId) continue;
    if (newest === null || task.createdAt >= newest.createdAt) newest = task;
  }
  if (newest === null) return 0;
  const counted = roundOf(records, newest);
  const sum = counted.reduce((total, task) => total + (task.media && task.media.length > 0 ? 100 : (task.progress ?? 0)), 0);
  return Math.round(sum / counted.length);
}
