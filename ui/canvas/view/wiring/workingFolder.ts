// "打开工作目录": the application-data folder in the system's file manager.

import { openAppDataDir } from "@/native";
import { errorMessageOf, showToast } from "@/widgets";

/** Answers whether the folder opened; a failure is told in a toast. */
export async function openWorkingFolder(): Promise<boolean> {
  try {
    await openAppDataDir();
    return true;
  } catch (error) {
    showToast("error", "打开工作目录失败: " + errorMessageOf(error, String(error)));
    return false;
  }
}
