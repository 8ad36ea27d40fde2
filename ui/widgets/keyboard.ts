// The page's one key handler: Escape goes to the topmost open overlay, every other key to the
// first matching entry of the registered shortcut tables.

export interface KeyCombination {
  /** Compared case-insensitively with the event's key value or its physical code. */
  key: string;
  /** Ctrl, or ⌘ on macOS. Left out: either state matches. */
  mod?: boolean;
  shift?: boolean;
  alt?: boolean;
}

export interface ShortcutEntry {
  id: string;
  group: string;
  label: string;
  combo: KeyCombination;
  action: (event: KeyboardEvent) => void;
  /** Leave the browser's own action for this key alone. */
  allowDefault?: boolean;
}

export type EscapeHandler = (event: KeyboardEvent) => void;

const TEXT_LIKE_INPUT_EXCLUDED = new Set(["button", "checkbox", "color", "file", "hidden", "image", "radio", "range", "reset", "submit"]);
const OVERLAY_SELECTOR = '[role="dialog"], [role="menu"], [role="listbox"], dialog';

/** The nearest dialog, menu or list box around the target (the target itself included), or null. */
export function overlayAround(target: EventTarget | null): Element | null {
  return target instanceof Element ? target.closest(OVERLAY_SELECTOR) : null;
}

/** The target lies inside a dialog, menu or list box. */
export function isInsideOverlay(target: EventTarget | null): boolean {
  return overlayAround(target) !== null;
}

/** Typing goes into the target, or it belongs to an open dialog, menu or list box. */
export function isTypingOrOverlayTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLInputElement && !TEXT_LIKE_INPUT_EXCLUDED.has(target.type)) return true;
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  return isInsideOverlay(target);
}

export function matchesCombination(combo: KeyCombination, event: KeyboardEvent): boolean {
  if (combo.mod !== undefined && combo.mod !== (event.ctrlKey || event.metaKey)) return false;
  if (combo.shift !== undefined && combo.shift !== event.shiftKey) return false;
  if (combo.alt !== undefined && combo.alt !== event.altKey) return false;
  const key = combo.key.toLowerCase();
  return key === event.key.toLowerCase() || key === event.code.toLowerCase();
}

export interface KeyDispatcher {
  handleKeyDown(event: KeyboardEvent): void;
  registerShortcutTable(entries: readonly ShortcutEntry[]): () => void;
  pushEscapeHandler(handler: EscapeHandler): () => void;
}

export function createKeyDispatcher(): KeyDispatcher {
  const tables: (readonly ShortcutEntry[])[] = [];
  const escapeStack: EscapeHandler[] = [];

  const removeFrom = <T>(list: T[], item: T) => {
    const index = list.lastIndexOf(item);
    if (index >= 0) list.splice(index, 1);
  };

  return {
    handleKeyDown(event) {
      if (event.repeat) return;
      if (event.key === "Escape") {
        const top = escapeStack[escapeStack.length - 1];
        if (top) {
          top(event);
          return;
        }
      }
      const entry = tables.flat().find((e) => matchesCombination(e.combo, event));
      if (!entry) return;
      if (!entry.allowDefault) event.preventDefault();
      if (isTypingOrOverlayTarget(event.target)) return;
      entry.action(event);
    },
    registerShortcutTable(entries) {
      tables.push(entries);
      return () => removeFrom(tables, entries);
    },
    pushEscapeHandler(handler) {
      // Wrapped so that pushing the same function twice still gives two removable places.
      const place: EscapeHandler = (event) => handler(event);
      escapeStack.push(place);
      return () => removeFrom(escapeStack, place);
    },
  };
}

const pageDispatcher = createKeyDispatcher();
let installed = false;

function ensureInstalled(): void {
  if (installed || typeof window === "undefined") return;
  installed = true;
  window.addEventListener("keydown", (event) => pageDispatcher.handleKeyDown(event));
}

/** Registers a screen's shortcuts while it is shown; answers the unregister function. */
export function registerShortcutTable(entries: readonly ShortcutEntry[]): () => void {
  ensureInstalled();
  return pageDispatcher.registerShortcutTable(entries);
}

/** Gives Escape to an overlay while it is open; answers the function that removes it. */
export function pushEscapeHandler(handler: EscapeHandler): () => void {
  ensureInstalled();
  return pageDispatcher.pushEscapeHandler(handler);
}
