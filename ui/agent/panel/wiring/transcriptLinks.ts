// A click on a link in the transcript never navigates the window: web links open in the system's
// browser, anything else does nothing.

import { openUrl } from "@/native";
import { errorMessageOf, showToast } from "@/widgets";

const WEB_LINK = /^https?:\/\//i;

export function openTranscriptLink(event: MouseEvent, open: (url: string) => Promise<void> = openUrl): void {
  const link = event.target instanceof Element ? event.target.closest<HTMLAnchorElement>("a[href]") : null;
  if (!link) return;
  event.preventDefault();
  const href = link.getAttribute("href") ?? "";
  if (!WEB_LINK.test(href)) return;
  open(href).catch((error) => showToast("error", errorMessageOf(error, "打开链接失败")));
}
