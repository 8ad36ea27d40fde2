// What the centre of the title bar shows over the canvas view: the new-node buttons, or what a
// full-window view puts there while it is open (text views: the alignment choice), or nothing while a
// full-window view of a media node is open.

import type { ComponentType } from "react";
import { createStore } from "zustand/vanilla";

export interface TitleBarCentreState {
  /** Drawn instead of the new-node buttons while set (the newest opener wins). */
  content: ComponentType | null;
  /** A full-window view of a media node is open: the centre stays empty. */
  hidden: boolean;
}

export const titleBarCentre = createStore<TitleBarCentreState>()(() => ({ content: null, hidden: false }));

/** Shows the content in the centre until the answer is called. */
export function showInTitleBarCentre(content: ComponentType): () => void {
  titleBarCentre.setState({ content });
  return () => {
    if (titleBarCentre.getState().content === content) titleBarCentre.setState({ content: null });
  };
}

export function hideTitleBarCentre(hidden: boolean): void {
  titleBarCentre.setState({ hidden });
}
