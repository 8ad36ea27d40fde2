// Media being stored for nodes: what their saving overlay shows meanwhile, and the in-memory
// address of pasted content that video and audio nodes play until the stored file takes over.

import type { CanvasStore } from "../../store/canvasStore";

export type PendingStatus = "saving" | "saving-bytes" | "failed";

export interface PendingMedia {
  /** Object address of pasted content; released when the entry goes. */
  url: string | null;
  status: PendingStatus;
  startedAt: number;
  error?: string;
}

export type PendingListener = () => void;

export interface PendingMediaRegistry {
  get(nodeId: string): PendingMedia | null;
  set(nodeId: string, entry: PendingMedia): void;
  /** Changes an entry's status (and error); nothing when the node has none. */
  mark(nodeId: string, status: PendingStatus, error?: string): void;
  remove(nodeId: string): void;
  /** Ids of the nodes that have an entry. */
  nodeIds(): string[];
  /** Removes the entries of the nodes. */
  removeAll(nodeIds: readonly string[]): void;
  clear(): void;
  subscribe(listener: PendingListener): () => void;
}

export function createPendingMediaRegistry(releaseUrl: (url: string) => void): PendingMediaRegistry {
  const entries = new Map<string, PendingMedia>();
  const listeners = new Set<PendingListener>();
  const notify = () => {
    for (const listener of [...listeners]) listener();
  };
  const drop = (nodeId: string) => {
    const entry = entries.get(nodeId);
    if (!entry) return false;
    entries.delete(nodeId);
    if (entry.url !== null) releaseUrl(entry.url);
    return true;
  };
  const removeAll = (nodeIds: readonly string[]) => {
    let changed = false;
    for (const nodeId of nodeIds) changed = drop(nodeId) || changed;
    if (changed) notify();
  };

  return {
    get: (nodeId) => entries.get(nodeId) ?? null,
    set(nodeId, entry) {
      const old = entries.get(nodeId);
      if (old?.url != null && old.url !== entry.url) releaseUrl(old.url);
      entries.set(nodeId, entry);
      notify();
    },
    mark(nodeId, status, error) {
      const entry = entries.get(nodeId);
      if (!entry) return;
      entries.set(nodeId, { ...entry, status, error });
      notify();
    },
    remove(nodeId) {
      if (drop(nodeId)) notify();
    },
    nodeIds: () => [...entries.keys()],
    removeAll,
    clear: () => removeAll([...entries.keys()]),
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** Drops the entries of nodes that leave the canvas, on every change of its node list. */
export function followCanvasNodes(registry: PendingMediaRegistry, store: CanvasStore): () => void {
  return store.subscribe((state, previous) => {
    const pending = registry.nodeIds();
    if (state.nodes === previous.nodes || pending.length === 0) return;
    const present = new Set(state.nodes.map((node) => node.id));
    registry.removeAll(pending.filter((nodeId) => !present.has(nodeId)));
  });
}

/** How long a failed store stays marked on its node. */
export const FAILED_MARK_MS = 6000;

/** Marks the node failed (whether or not it still has an entry), and clears that mark (only) after a while. */
export function markFailed(registry: PendingMediaRegistry, nodeId: string, error: string, now = Date.now()): void {
  const entry = registry.get(nodeId);
  registry.set(nodeId, { url: entry?.url ?? null, status: "failed", startedAt: entry?.startedAt ?? now, error });
  const marked = registry.get(nodeId);
  setTimeout(() => {
    if (registry.get(nodeId) === marked) registry.remove(nodeId);
  }, FAILED_MARK_MS);
}

/** The page's registry; the nodes' saving overlays read it. */
export const pagePendingMedia = createPendingMediaRegistry((url) => URL.revokeObjectURL(url));
