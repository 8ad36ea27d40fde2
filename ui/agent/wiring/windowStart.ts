// The agent's part of a window's start: the toolbar shows an update's progress, the service is
// started 5 s after the main window shows, and updates are followed.

import { setToolbarActions } from "@/canvas";
import { agentInstallProgress } from "../service/store/installProgress";
import { pageAgentService, pageAutoUpdate } from "../service/wiring/pageService";

export const STARTUP_CHECK_DELAY_MS = 5_000;

/** Answers how to stop what it started. */
export function startAgentWindow(isMainWindow: boolean): () => void {
  const unfollowProgress = agentInstallProgress.subscribe((progress) => setToolbarActions({ agentUpdating: progress.inProgress }));
  const stopUpdates = pageAutoUpdate.start(isMainWindow);
  const startupCheck = isMainWindow ? setTimeout(() => void pageAgentService.checkAgentService("startup"), STARTUP_CHECK_DELAY_MS) : null;
  return () => {
    unfollowProgress();
    stopUpdates();
    if (startupCheck !== null) clearTimeout(startupCheck);
  };
}
