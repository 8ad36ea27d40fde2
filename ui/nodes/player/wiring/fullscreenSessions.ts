// This window's side of the player sessions: which owner opened the latest one, and the one
// subscription to the exit report that every video node of the window shares.

import {
  closeFullscreenVideo,
  getFullscreenVideo,
  onFullscreenVideoExit,
  openFullscreenWindow,
  windowLabel,
  type FullscreenVideoExit,
  type Unlisten,
} from "@/native";

export type ExitListener = (exit: FullscreenVideoExit) => void;

const listeners = new Set<ExitListener>();
let subscription: Unlisten | null = null;
/** The owner of the latest session opened from this window; null when none or no node opened it. */
let latestOwner: ExitListener | null = null;
const ownerWatchers = new Set<() => void>();

function deliver(exit: FullscreenVideoExit): void {
  const owner = latestOwner;
  setLatestOwner(null);
  if (owner && listeners.has(owner)) owner(exit);
}

/** Registers a node's exit listener; the first one subscribes, the last one leaving unsubscribes. */
export function listenForExit(listener: ExitListener): () => void {
  listeners.add(listener);
  subscription ??= onFullscreenVideoExit(deliver);
  return () => {
    listeners.delete(listener);
    if (listeners.size > 0 || !subscription) return;
    subscription();
    subscription = null;
  };
}

function setLatestOwner(owner: ExitListener | null): void {
  if (latestOwner === owner) return;
  latestOwner = owner;
  for (const watcher of [...ownerWatchers]) watcher();
}

export function latestSessionOwner(): ExitListener | null {
  return latestOwner;
}

export function watchLatestOwner(watcher: () => void): () => void {
  ownerWatchers.add(watcher);
  return () => ownerWatchers.delete(watcher);
}

/**
 * Opens a session in the player for `owner` (null: no node follows it). The new session replaces
 * every earlier one, so only its owner takes the exit report; when it cannot be opened the earlier
 * session stays, and so does its owner. Rejects with the command's error.
 */
export async function openPlayerSession(owner: ExitListener | null, url: string, startTime: number, autoplay: boolean): Promise<void> {
  const previous = latestOwner;
  setLatestOwner(owner);
  try {
    await openFullscreenWindow(url, startTime, autoplay);
  } catch (error) {
    if (latestOwner === owner) setLatestOwner(previous);
    throw error;
  }
}

/**
 * Asks the player to close the owner's session; the node stays the owner until the exit report.
 * When another window has opened a session since, that one is not this node's to close: the report
 * goes to the other window, so the node only stops being the owner. Failures are of no consequence.
 */
export async function closePlayerSession(owner: ExitListener): Promise<void> {
  const session = await getFullscreenVideo().catch(() => null);
  if (session && session.owner_label !== windowLabel()) {
    if (latestOwner === owner) setLatestOwner(null);
    return;
  }
  await closeFullscreenVideo().catch(() => {});
}
