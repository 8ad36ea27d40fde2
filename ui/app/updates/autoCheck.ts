// The main window's check for a newer version, 5 s after the root appears. Silent on failure.

import { checkForUpdate } from "@/native";
import { getSettings } from "@/persistence";
import { openUpdatePrompt } from "./promptState";

export const AUTO_CHECK_DELAY_MS = 5_000;

/** Answers the cancellation of a check not yet started. */
export function autoCheckForUpdate(): () => void {
  if (!getSettings().update.autoCheck) return () => {};
  const timer = setTimeout(() => void checkOnce().catch(() => {}), AUTO_CHECK_DELAY_MS);
  return () => clearTimeout(timer);
}

async function checkOnce(): Promise<void> {
  const update = await checkForUpdate();
  if (!update) return;
  // The prompt installs through a check of its own.
  await update.close().catch(() => {});
  if (getSettings().update.notify) openUpdatePrompt(update.version, update.body ?? "");
}
