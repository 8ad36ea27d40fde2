// What every tile and row of the library reaches: the services, the player and the item gestures.

import { createContext, useContext, type MouseEvent, type PointerEvent } from "react";
import type { LibraryServices } from "../libraryServices";
import type { LibraryItem } from "../model/libraryItems";
import type { LibraryPlayer } from "../store/libraryPlayer";

export interface LibraryContextValue {
  workflowId: string;
  services: LibraryServices;
  player: LibraryPlayer;
  /** A primary press on an item, which may become a drag; `onDragStart` lets the tile react. */
  press(event: PointerEvent, item: LibraryItem, onDragStart?: () => void): void;
  /** A click on an item; the click that ends a drag is ignored. */
  click(item: LibraryItem): void;
  openItemMenu(event: MouseEvent, item: LibraryItem): void;
}

export const LibraryContext = createContext<LibraryContextValue | null>(null);

export function useLibrary(): LibraryContextValue {
  const value = useContext(LibraryContext);
  if (!value) throw new Error("a library item outside the asset library");
  return value;
}
