// The shell's operations on the calling window (plug-in "window"), as granted to the application
// windows. Each acts on the page's own window; rejections are the shell's message texts.

import { invoke, listen, type Unlisten } from "./bridge";

const cmd = (name: string) => `plugin:window|${name}`;

export const WINDOW_CLOSE_REQUESTED_EVENT = "window://close-requested";
export const WINDOW_RESIZED_EVENT = "window://resized";

/** Physical pixels. */
export interface WindowSize {
  width: number;
  height: number;
}

/** The labels of every window of the application. */
export function windowLabels(): Promise<string[]> {
  return invoke<string[]>(cmd("get_all_windows"));
}

export async function setWindowTitle(title: string): Promise<void> {
  await invoke(cmd("set_title"), { value: title });
}

export async function minimizeWindow(): Promise<void> {
  await invoke(cmd("minimize"));
}

export async function toggleMaximizeWindow(): Promise<void> {
  await invoke(cmd("toggle_maximize"));
}

export function isWindowMaximized(): Promise<boolean> {
  return invoke<boolean>(cmd("is_maximized"));
}

/** Moves the window with the pointer whose button is held down. */
export async function startDraggingWindow(): Promise<void> {
  await invoke(cmd("start_dragging"));
}

/** Only the player and login windows may take the focus through the shell. */
export async function focusWindow(): Promise<void> {
  await invoke(cmd("set_focus"));
}

/** A close request: the page's close-requested listener, if any, decides. */
export async function requestWindowCloseByShell(): Promise<void> {
  await invoke(cmd("close"));
}

/** Closes the window without a close request. */
export async function destroyWindow(): Promise<void> {
  await invoke(cmd("destroy"));
}

export function onWindowResized(handler: (size: WindowSize) => void): Unlisten {
  return listen<WindowSize>(WINDOW_RESIZED_EVENT, (event) => handler(event.payload));
}

/** While a page listens, the shell asks it instead of closing the window itself. */
export function onWindowCloseRequested(handler: () => void): Unlisten {
  return listen(WINDOW_CLOSE_REQUESTED_EVENT, () => handler());
}
