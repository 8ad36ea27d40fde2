// The shell's operations on the page's own window that closing needs.

import { invoke, listen, type Unlisten } from "@/native";

export const WINDOW_CLOSE_REQUESTED_EVENT = "window://close-requested";

/** Closes the window without a close request. */
export async function destroyWindow(): Promise<void> {
  await invoke("plugin:window|destroy");
}

/** While a page listens, the shell asks it instead of closing the window itself. */
export function onWindowCloseRequested(handler: () => void): Unlisten {
  return listen(WINDOW_CLOSE_REQUESTED_EVENT, () => handler());
}
