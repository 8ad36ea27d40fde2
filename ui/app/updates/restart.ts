// The restart after an install ends the page: the canvas's last edits and the pending store writes
// are written first, for a few seconds at most.

import { pageAutosave } from "@/canvas";
import { flushStores } from "@/persistence";
import { settleWithin } from "../settleWithin";
import { restartApp } from "@/native";

export const RESTART_FLUSH_WAIT_MS = 3_000;

async function writeEverything(): Promise<void> {
  await pageAutosave()?.flushSaveAsync().catch(() => {});
  await flushStores();
}

export async function restartAfterInstall(): Promise<void> {
  await settleWithin(writeEverything(), RESTART_FLUSH_WAIT_MS);
  await restartApp();
}
