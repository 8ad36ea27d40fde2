// The start of a text node's file for its preview, read once per file while it stays cached.

import { pageMediaRegisters } from "@/canvas";
import { readTextRange } from "@/native";
import { cleanPreviewText, PREVIEW_TEXT_BYTES } from "../model/previewText";
import { createTextPreviewCache } from "../store/textPreviewCache";

const cache = createTextPreviewCache();

/** The cleaned start of the script's text; empty when the file cannot be read. */
export async function scriptPreviewText(workflowId: string, md5: string): Promise<string> {
  const key = `${workflowId}\n${md5}`;
  const known = cache.get(key);
  if (known !== undefined) return known;
  const path = pageMediaRegisters.script.getPath(workflowId, md5);
  if (!path) return "";
  try {
    const text = cleanPreviewText(await readTextRange(path, 0, PREVIEW_TEXT_BYTES));
    cache.set(key, text);
    return text;
  } catch {
    // An unreadable file previews as empty text; a later preview tries again.
    return "";
  }
}
