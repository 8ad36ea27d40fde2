// The press, click and right-click of a library item, as its element's props.

import { useRef, type MouseEvent, type PointerEvent } from "react";
import type { LibraryItem } from "../model/libraryItems";
import { useLibrary } from "./libraryContext";

export function useItemGestures(item: LibraryItem, onDragStart?: () => void, onClick?: () => void) {
  const library = useLibrary();
  // A click counts only after a primary press: a right press opens the menu, and some input
  // drivers report its release as a click of the primary button.
  const primaryPress = useRef(true);
  return {
    onPointerDown: (event: PointerEvent) => {
      primaryPress.current = event.button === 0;
      if (event.button === 0) library.press(event, item, onDragStart);
    },
    onClick: (event: MouseEvent) => {
      if (event.button !== 0 || !primaryPress.current) return;
      onClick?.();
      library.click(item);
    },
    onContextMenu: (event: MouseEvent) => library.openItemMenu(event, item),
  };
}
