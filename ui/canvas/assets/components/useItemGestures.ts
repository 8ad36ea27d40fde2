// The press, click and right-click of a library item, as its element's props.

import type { MouseEvent, PointerEvent } from "react";
import type { LibraryItem } from "../model/libraryItems";
import { useLibrary } from "./libraryContext";

export function useItemGestures(item: LibraryItem, onDragStart?: () => void, onClick?: () => void) {
  const library = useLibrary();
  return {
    onPointerDown: (event: PointerEvent) => {
      if (event.button === 0) library.press(event, item, onDragStart);
    },
    onClick: () => {
      onClick?.();
      library.click(item);
    },
    onContextMenu: (event: MouseEvent) => library.openItemMenu(event, item),
  };
}
