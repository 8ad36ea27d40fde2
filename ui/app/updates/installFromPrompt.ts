// The prompt's "立即更新": a fresh check, the download and install with their toasts, the restart.

import { checkForUpdate, type Update } from "@/native";
import { showToast } from "@/widgets";
import { followDownload, type InstallStep } from "./downloadSteps";
import { updateFailureText, UPDATE_FAILURE_TOAST_MS } from "./failureText";
import { restartAfterInstall } from "./restart";

export const UPDATE_TOAST_ID = "parvel2-app-update";
const LATEST_TOAST_MS = 6_000;

function showStep(step: InstallStep): void {
  const text =
    step.kind === "installing" ? "正在安装更新…" : step.percent === null ? "正在下载更新" : `正在下载更新 · ${step.percent}%`;
  showToast("loading", text, { id: UPDATE_TOAST_ID });
}

export async function installUpdateFromPrompt(): Promise<void> {
  let update: Update | null;
  try {
    update = await checkForUpdate();
  } catch (error) {
    showToast("error", updateFailureText("检查更新失败：", error), { id: UPDATE_TOAST_ID, duration: UPDATE_FAILURE_TOAST_MS });
    return;
  }
  if (!update) {
    showToast("info", "已经是最新版本", { id: UPDATE_TOAST_ID, duration: LATEST_TOAST_MS });
    return;
  }
  try {
    const step = followDownload();
    await update.downloadAndInstall((event) => showStep(step(event)));
    await restartAfterInstall();
  } catch (error) {
    showToast("error", updateFailureText("安装更新失败：", error), { id: UPDATE_TOAST_ID, duration: UPDATE_FAILURE_TOAST_MS });
  } finally {
    await update.close().catch(() => {});
  }
}
