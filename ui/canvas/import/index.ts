// Media files becoming nodes: chosen in a dialog, dropped or pasted. (Placeholder surface: the
// import module fills it.)

import type { ScreenPoint } from "../view/viewApi";

/** "上传": imports the files chosen in a file dialog at the point. */
export async function importFilesFromDialog(_point: ScreenPoint): Promise<void> {}

/** Starts the window's file-drop and paste listeners for the shown canvas view; answers how to stop them. */
export function startMediaImport(): () => void {
  return () => {};
}
