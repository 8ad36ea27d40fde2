/** The library panel: closed, open, or playing its closing animation before it goes away. */

import { createStore } from "zustand/vanilla";

export type PanelPhase = "closed" | "open" | "closing";

export const CLOSING_MS = 180;

export function createPanelState(closingMs = CLOSING_MS) {
  const store = createStore<{ phase: PanelPhase }>()(() => ({ phase: "closed" }));
  let closingTimer: ReturnType<typeof setTimeout> | null = null;

  const open = () => {
    if (closingTimer !== null) clearTimeout(closingTimer);
    closingTimer = null;
    store.setState({ phase: "open" });
  };
  const close = () => {
    if (store.getState().phase !== "open") return;
    store.setState({ phase: "closing" });
    closingTimer = setTimeout(() => {
      closingTimer = null;
      store.setState({ phase: "closed" });
    }, closingMs);
  };
  /** A closing panel opens again. */
  const toggle = () => (store.getState().phase === "open" ? close() : open());

  return { store, open, close, toggle };
}

export type PanelState = ReturnType<typeof createPanelState>;
