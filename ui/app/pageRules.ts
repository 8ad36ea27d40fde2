// Rules for every window's page, installed as its script loads: buttons never keep the keyboard
// focus (shortcuts keep working after a click), except the one a dialog opens with (Enter answers
// the dialog); the web view's own context menu never opens, the page's tooltips replace the web
// view's, and the page cannot be reloaded from the keyboard.

import { installTooltips, keepsFocus } from "@/widgets";

export function isReloadKey(event: KeyboardEvent): boolean {
  if (event.key === "F5") return true;
  return (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "r";
}

export function installPageRules(target: Window = window): void {
  target.addEventListener(
    "focusin",
    (event) => {
      if (event.target instanceof HTMLButtonElement && !keepsFocus(event.target)) event.target.blur();
    },
    true,
  );
  target.addEventListener("contextmenu", (event) => event.preventDefault(), true);
  target.addEventListener(
    "keydown",
    (event) => {
      if (!isReloadKey(event)) return;
      event.preventDefault();
      event.stopPropagation();
    },
    true,
  );
  installTooltips();
}
