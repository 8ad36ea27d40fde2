// Actions of the view's shortcut table that belong to parts built on the view (the agent's command
// panel, the text compare); each registers its own, and until then the key does nothing.

export type ViewHookId = "command-panel" | "compare-text";

const hooks = new Map<ViewHookId, () => void>();

/** Answers how to take the hook back out. */
export function setViewHook(id: ViewHookId, run: () => void): () => void {
  hooks.set(id, run);
  return () => {
    if (hooks.get(id) === run) hooks.delete(id);
  };
}

export function runViewHook(id: ViewHookId): void {
  hooks.get(id)?.();
}
