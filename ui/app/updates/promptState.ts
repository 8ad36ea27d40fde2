// The page's update prompt: opened by the start-up check, drawn by the root.

export interface UpdatePromptState {
  open: boolean;
  version: string;
  notes: string;
}

type Listener = (state: UpdatePromptState) => void;

let state: UpdatePromptState = { open: false, version: "", notes: "" };
const listeners = new Set<Listener>();

function set(next: UpdatePromptState): void {
  state = next;
  for (const listener of [...listeners]) listener(state);
}

export function getUpdatePrompt(): UpdatePromptState {
  return state;
}

export function openUpdatePrompt(version: string, notes: string): void {
  set({ open: true, version, notes });
}

export function closeUpdatePrompt(): void {
  if (state.open) set({ ...state, open: false });
}

export function subscribeUpdatePrompt(listener: Listener): () => void {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}
