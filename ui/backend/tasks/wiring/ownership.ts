// Which records this window works on: its own, and in "main" also those whose window is gone.

import { windowLabel, windowLabels } from "@/native";
import type { GenerationTask } from "../model/record";
import { now } from "./records";

const MAIN_WINDOW = "main";
const WINDOW_LIST_INTERVAL_MS = 30_000;

/** The labels of the last answered window list; null before the first answer and after a failure. */
let openWindows: ReadonlySet<string> | null = null;
/** When the answered list was asked for: a record created later may belong to a window it misses. */
let listRequestedAt = 0;
let lastRequestAt: number | null = null;

/** Main only: asks the shell for its windows at most every 30 s; answers when the answer has come. */
export function refreshWindowList(): Promise<void> {
  if (windowLabel() !== MAIN_WINDOW) return Promise.resolve();
  const requestedAt = now();
  if (lastRequestAt !== null && requestedAt - lastRequestAt < WINDOW_LIST_INTERVAL_MS) return Promise.resolve();
  lastRequestAt = requestedAt;
  return windowLabels().then(
    (labels) => {
      openWindows = new Set(labels);
      listRequestedAt = requestedAt;
    },
    () => {
      openWindows = null;
    },
  );
}

export function worksOn(task: GenerationTask): boolean {
  const label = windowLabel();
  if (task.ownerWindow === label) return true;
  if (label !== MAIN_WINDOW || openWindows === null) return false;
  return !openWindows.has(task.ownerWindow) && task.createdAt < listRequestedAt;
}
