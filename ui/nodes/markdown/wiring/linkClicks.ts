// Links in rendered Markdown never navigate the window: one click handler for the whole page opens
// them with the system's default program.

import { openUrl } from "@/native";
import { showToast, errorMessageOf } from "@/widgets";

const RENDERED_LINK = ".markdown-body a[href]";

/** Starts the page's handler; answers how to stop it. */
export function openMarkdownLinksOutside(): () => void {
  const onClick = (event: MouseEvent) => {
    const link = event.target instanceof Element ? event.target.closest<HTMLAnchorElement>(RENDERED_LINK) : null;
    if (!link) return;
    event.preventDefault();
    const href = link.getAttribute("href") ?? "";
    if (!/^(https?:|mailto:)/i.test(href)) return;
    openUrl(href).catch((error) => showToast("error", errorMessageOf(error, "打开链接失败")));
  };
  document.addEventListener("click", onClick, true);
  return () => document.removeEventListener("click", onClick, true);
}
