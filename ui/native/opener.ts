// The shell's opener plug-in. The page only opens the application-data folder with the system's
// default program, so `with` is never sent.

import { invoke } from "./bridge";
import { getAppDataDir } from "./windows";

export async function openPath(path: string): Promise<void> {
  await invoke("plugin:opener|open_path", { path });
}

/** Opens the application-data folder; callers put their own lead-in before the error text. */
export async function openAppDataDir(): Promise<void> {
  await openPath(await getAppDataDir());
}

/** Opens a web or mail address with the system's default program. */
export async function openUrl(url: string): Promise<void> {
  await invoke("plugin:opener|open_url", { url });
}
