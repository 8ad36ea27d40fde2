// The node menus' copy of one text or one stored file to the system clipboard.

import { writeClipboardFilePaths, writeClipboardText } from "@/native";
import { errorMessageOf, showToast } from "@/widgets";

export const NO_FILE_TO_COPY = "没有可复制的文件";

function showCopyFailure(error: unknown): void {
  showToast("error", `复制失败: ${errorMessageOf(error, "未知错误")}`, { duration: Infinity });
}

export async function copyTextToClipboard(text: string): Promise<boolean> {
  try {
    await writeClipboardText(text);
    return true;
  } catch (error) {
    showCopyFailure(error);
    return false;
  }
}

/** The staged copy carries the node's trimmed label; a blank label keeps the file's own name. */
export async function copyFileToClipboard(path: string | null, label: string | undefined): Promise<boolean> {
  if (!path) {
    showToast("error", NO_FILE_TO_COPY);
    return false;
  }
  const name = label?.trim() ? label.trim() : null;
  try {
    await writeClipboardFilePaths([{ path, name }]);
    return true;
  } catch (error) {
    showCopyFailure(error);
    return false;
  }
}
