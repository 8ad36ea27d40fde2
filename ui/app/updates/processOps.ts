// The shell's process and application facts that updating needs.

import { invoke } from "@/native";

/** Ends the application after every exit hook and starts the installed executable again. */
export async function restartApp(): Promise<void> {
  await invoke("plugin:process|restart");
}

export function appVersion(): Promise<string> {
  return invoke<string>("plugin:app|version");
}
