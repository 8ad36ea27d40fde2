// Workflow, login and fullscreen windows (application core commands).

import { invoke, windowLabel } from "./bridge";
import type { FullscreenVideoSession } from "./types";

export const NO_FULLSCREEN_SESSION_MESSAGE = "未收到视频数据(不是从主窗口发起的全屏)";

export function workflowExists(workflowId: string): Promise<boolean> {
  return invoke<boolean>("workflow_exists", { workflowId });
}

export function openWorkflowWindow(workflowId: string): Promise<void> {
  return invoke<void>("open_workflow_window", { workflowId });
}

export function getAppDataDir(): Promise<string> {
  return invoke<string>("get_app_data_dir");
}

/** Failures are of no consequence to the caller: the login window simply does not appear. */
export async function openLoginWindow(): Promise<void> {
  await invoke("open_login_window").catch(() => {});
}

export async function openFullscreenWindow(url: string, startTime: number, autoplay: boolean): Promise<void> {
  await invoke("open_fullscreen_window", { url, startTime, autoplay, ownerLabel: windowLabel() });
}

/** The session to play; rejects with the player's message when there is none or it cannot be read. */
export async function getFullscreenVideo(): Promise<FullscreenVideoSession> {
  let session: FullscreenVideoSession | null;
  try {
    session = await invoke<FullscreenVideoSession | null>("get_fullscreen_video");
  } catch (error) {
    throw `读取视频数据失败:${String(error)}`;
  }
  if (!session) throw NO_FULLSCREEN_SESSION_MESSAGE;
  return session;
}

/** Ends the session; the player passes its position, the owner window nothing. */
export async function closeFullscreenVideo(state?: { currentTime: number; playing: boolean }): Promise<void> {
  try {
    await invoke("close_fullscreen_video", state ? { currentTime: state.currentTime, playing: state.playing } : {});
  } catch {
    await closeFullscreenWindow();
  }
}

export async function closeFullscreenWindow(): Promise<void> {
  try {
    await invoke("close_fullscreen_window");
  } catch (error) {
    throw `关闭失败:${String(error)}`;
  }
}
