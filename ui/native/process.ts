// The process plug-in and the application facts the shell answers.

import { invoke } from "./bridge";

/** Ends the application after every exit hook and starts the installed executable again. */
export async function restartApp(): Promise<void> {
  await invoke("plugin:process|restart");
}

export async function exitApp(code = 0): Promise<void> {
  await invoke("plugin:process|exit", { code });
}

/** The running application's version, as compiled in. */
export function appVersion(): Promise<string> {
  return invoke<string>("plugin:app|version");
}
