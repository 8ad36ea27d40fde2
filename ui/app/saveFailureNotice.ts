// One persistent warning while the page's data cannot be saved; it goes away once saving works.

import { subscribeSaveHealth } from "@/persistence";
import { dismissToast, showToast } from "@/widgets";

const TOAST_ID = "store-save-failure";
export const SAVE_FAILURE_MESSAGE = "本地数据保存失败，最近的改动可能没有写入磁盘";
/** A file that cannot be read is left as it is: nothing of the page is written over it. */
export const READ_FAILURE_MESSAGE = "本地数据文件无法读取，文件未作改动，改动暂时不会写入磁盘";

let installed = false;

export function installSaveFailureNotice(): void {
  if (installed) return;
  installed = true;
  subscribeSaveHealth((event) => {
    if (event.failing) {
      const message = event.reading ? READ_FAILURE_MESSAGE : SAVE_FAILURE_MESSAGE;
      showToast("warning", message, { id: TOAST_ID, description: event.message, duration: Infinity });
    }
    else dismissToast(TOAST_ID);
  });
}
