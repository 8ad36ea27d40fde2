// Saving a copy of a stored media file where the user chooses.

import { requireDesktop } from "./checks";
import { saveDialog } from "./dialogs";
import { copyMediaFile } from "./files";
import { MEDIA_KINDS, type NativeMediaKind } from "@/nodes/kinds";

/** True once copied; false when the user cancelled the dialog (nothing is copied then). */
export async function downloadStoredFile(kind: NativeMediaKind, sourcePath: string, suggestedName: string): Promise<boolean> {
  requireDesktop(`${MEDIA_KINDS[kind].label}下载`);
  const dest = await saveDialog({ defaultPath: suggestedName });
  if (typeof dest !== "string" || dest === "") return false;
  await copyMediaFile(sourcePath, dest);
  return true;
}
