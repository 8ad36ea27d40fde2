// The About panel's check and install. It keeps the handle of its last check until the next
// check or until the panel closes.

import { checkForUpdate, type Update } from "@/native";
import { showToast } from "@/widgets";
import { followDownload } from "./downloadSteps";
import { updateFailureText, UPDATE_FAILURE_TOAST_MS } from "./failureText";
import { restartAfterInstall } from "./restart";

export type UpdateState =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "latest" }
  | { kind: "available"; version: string; notes: string }
  | { kind: "downloading"; percent: number | null }
  | { kind: "installing" };

export interface AboutUpdater {
  check(): Promise<void>;
  install(): Promise<void>;
  /** Releases the kept handle. */
  close(): void;
}

export function createAboutUpdater(onState: (state: UpdateState) => void): AboutUpdater {
  let kept: Update | null = null;

  const release = (update: Update | null) => void update?.close().catch(() => {});
  // Shown for a while like the prompt's: a toast kept until closed would stay over the panel.
  const tellFailure = (lead: string, error: unknown) =>
    showToast("error", updateFailureText(lead, error), { duration: UPDATE_FAILURE_TOAST_MS });

  return {
    async check() {
      onState({ kind: "checking" });
      try {
        const found = await checkForUpdate();
        release(kept);
        kept = found;
        onState(found ? { kind: "available", version: found.version, notes: found.body ?? "" } : { kind: "latest" });
      } catch (error) {
        tellFailure("检查更新失败：", error);
        onState({ kind: "idle" });
      }
    },
    async install() {
      const update = kept;
      if (!update) return;
      onState({ kind: "downloading", percent: null });
      try {
        const step = followDownload();
        await update.downloadAndInstall((event) => onState(step(event)));
        await restartAfterInstall();
      } catch (error) {
        tellFailure("安装更新失败：", error);
        onState({ kind: "idle" });
      }
    },
    close() {
      release(kept);
      kept = null;
    },
  };
}
