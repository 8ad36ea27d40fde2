// The login prompt of a generation that needs a logged-in user: which kind asked, or null when closed.

import { createStore } from "zustand/vanilla";
import type { GenerationKind } from "../model/kinds";

export const loginPrompt = createStore<{ kind: GenerationKind | null }>()(() => ({ kind: null }));

export function openLoginPrompt(kind: GenerationKind): void {
  loginPrompt.setState({ kind });
}

export function closeLoginPrompt(): void {
  loginPrompt.setState({ kind: null });
}
