// One persistent warning while the page's data cannot be saved; it goes away once saving works.

import { subscribeSaveHealth } from "@/persistence";
import { dismissToast, showToast } from "@/widgets";

const TOAST_ID = "store-save-failure";
export const SAVE_FAILURE_MESSAGE = "本地数据保存失败，最近的改动可能没有写入磁盘";

let installed = false;

export function installSaveFailureNotice(): void {
  if (installed) return;
  installed = true;
  subscribeSaveHealth((event) => {
    if (event.failing) showToast("warning", SAVE_FAILURE_MESSAGE, { id: TOAST_ID, description: event.message, duration: Infinity });
    else dismissToast(TOAST_ID);
  });
}
