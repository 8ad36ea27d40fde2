// A text the user selected in the page (also inside a text field): copy and cut then leave the key
// press to the system, which copies that text.

function fieldSelection(element: Element | null): string {
  if (!(element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement)) return "";
  const { selectionStart, selectionEnd, value } = element;
  if (selectionStart === null || selectionEnd === null) return "";
  return value.slice(selectionStart, selectionEnd);
}

export function hasTextSelection(): boolean {
  const selection = typeof window === "undefined" ? null : window.getSelection();
  const selected = selection && !selection.isCollapsed ? selection.toString() : "";
  const text = selected.trim() !== "" ? selected : fieldSelection(document.activeElement);
  return text.trim() !== "";
}
