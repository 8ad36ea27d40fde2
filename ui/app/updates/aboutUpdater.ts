// The About panel's check and install. It keeps the handle of its last check until the next
// check or until the panel closes.

import { checkForUpdate, type Update } from "@/native";
import { showErrorToast } from "@/widgets";
import { followDownload } from "./downloadSteps";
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

  return {
    async check() {
      onState({ kind: "checking" });
      try {
        const found = await checkForUpdate();
        release(kept);
        kept = found;
        onState(found ? { kind: "available", version: found.version, notes: found.body ?? "" } : { kind: "latest" });
      } catch (error) {
        showErrorToast(error, "检查更新失败");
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
        showErrorToast(error, "安装更新失败");
        onState({ kind: "idle" });
      }
    },
    close() {
      release(kept);
      kept = null;
    },
  };
}
