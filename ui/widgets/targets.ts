// What an input event landed on: somewhere the user types, a dialog-like popup, or a button.

function elementOf(target: EventTarget | null): Element | null {
  return typeof Element !== "undefined" && target instanceof Element ? target : null;
}

/** An input, a text area, or inside an element whose contenteditable is empty or "true". */
export function isEditableTarget(target: EventTarget | null): boolean {
  const element = elementOf(target);
  if (!element) return false;
  const tag = element.tagName.toLowerCase();
  if (tag === "input" || tag === "textarea") return true;
  for (let at: Element | null = element; at; at = at.parentElement) {
    const editable = at.getAttribute("contenteditable");
    if (editable !== null) {
      const value = editable.toLowerCase();
      if (value === "" || value === "true") return true;
      if (value === "false") return false;
    }
  }
  return false;
}

const DIALOG_ROLES = new Set(["dialog", "alertdialog", "menu", "listbox"]);

/** Inside an element whose role is dialog, alertdialog, menu or list box. */
export function isDialogLikeTarget(target: EventTarget | null): boolean {
  for (let at = elementOf(target); at; at = at.parentElement) {
    const role = at.getAttribute("role");
    if (role !== null && DIALOG_ROLES.has(role.toLowerCase())) return true;
  }
  return false;
}

/** Inside a button or an element whose role is button. */
export function isButtonTarget(target: EventTarget | null): boolean {
  for (let at = elementOf(target); at; at = at.parentElement) {
    if (at.tagName.toLowerCase() === "button" || at.getAttribute("role")?.toLowerCase() === "button") return true;
  }
  return false;
}

/**
 * Marks the one button that keeps the focus it is given, where the page takes it from every other:
 * the button a dialog focuses on opening, so that Enter answers the dialog.
 */
export const KEEPS_FOCUS_ATTRIBUTE = "data-keeps-focus";

export function keepsFocus(target: EventTarget | null): boolean {
  return elementOf(target)?.hasAttribute(KEEPS_FOCUS_ATTRIBUTE) === true;
}
