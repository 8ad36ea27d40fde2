import { showToast } from "@/widgets";
import { cannotRunText } from "../model/loadFailure";

/** Says why a control did nothing on a video that could not be loaded: one toast however often asked. */
export function showCannotRun(action: string): void {
  showToast("error", cannotRunText(action), { id: "video-cannot-run" });
}
