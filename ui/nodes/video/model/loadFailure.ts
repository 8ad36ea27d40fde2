// What a video node says about a file its video element cannot load (broken, cut short, or in a
// form the web view cannot read).

import { LOAD_FAILED_TEXT } from "../../player/model/loadFailed";

export { LOAD_FAILED_TEXT };

/** Why a control that needs the loaded video does nothing, e.g. "视频无法加载，无法裁剪". */
export function cannotRunText(action: string): string {
  return `${LOAD_FAILED_TEXT}，无法${action}`;
}
