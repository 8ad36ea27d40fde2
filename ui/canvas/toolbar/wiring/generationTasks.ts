// The generation task records as every window shares them in the application store: this page's
// own writes land in the store's cache at once, another window's arrive as a store change.

import { useSyncExternalStore } from "react";
import { GENERATION_TASKS_KEY, getStoreValue, subscribeStoreKeys } from "@/persistence";

// The page's own task manager writes the cache without telling anyone, so the cache is looked at
// on this beat too.
const RECHECK_MS = 500;

const listeners = new Set<() => void>();
let remoteSubscribed = false;
let recheck: ReturnType<typeof setInterval> | null = null;
let lastSeen: unknown;

export function readGenerationTasks(): unknown {
  return getStoreValue(GENERATION_TASKS_KEY);
}

function tellIfChanged(): void {
  const value = readGenerationTasks();
  if (value === lastSeen) return;
  lastSeen = value;
  for (const listener of [...listeners]) listener();
}

export function subscribeGenerationTasks(listener: () => void): () => void {
  listeners.add(listener);
  if (!remoteSubscribed) {
    remoteSubscribed = true;
    void subscribeStoreKeys([GENERATION_TASKS_KEY], tellIfChanged);
  }
  if (!recheck) {
    lastSeen = readGenerationTasks();
    recheck = setInterval(tellIfChanged, RECHECK_MS);
  }
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0 && recheck) {
      clearInterval(recheck);
      recheck = null;
    }
  };
}

/** The shared task records as a component reads them, redrawn when they change. */
export function useGenerationTasks(): unknown {
  return useSyncExternalStore(subscribeGenerationTasks, readGenerationTasks);
}
