// Dragging a library item onto the canvas: a ghost follows the pointer 12 px off, and a release over
// the canvas (not over the library) adds the item there.

import { useCallback, useRef, useState, type ReactNode, type RefObject } from "react";
import { createPortal } from "react-dom";
import { releasedOnRemoval } from "@/kit";
import type { PointerPress } from "@/widgets";
import { KIND_LABELS, type LibraryItem } from "../model/libraryItems";
import { followItemPress } from "./itemDrag";

const GHOST_OFFSET_PX = 12;

interface Ghost {
  item: LibraryItem;
  x: number;
  y: number;
}

export interface ItemDragSetup {
  canvasElement(): HTMLElement | null;
  /** The library's own element: a release over it adds nothing. */
  panel: RefObject<HTMLElement | null>;
  drop(item: LibraryItem, point: { x: number; y: number }): void;
  /** A drag began (the player pauses). */
  started(): void;
}

export function useItemDrag(setup: ItemDragSetup) {
  const [ghost, setGhost] = useState<Ghost | null>(null);
  const dragEnded = useRef(false);
  const latest = useRef(setup);
  latest.current = setup;

  const dropAt = (item: LibraryItem, x: number, y: number) => {
    const { canvasElement, panel, drop } = latest.current;
    const canvas = canvasElement();
    const target = document.elementFromPoint(x, y);
    if (!canvas || !target || !canvas.contains(target) || panel.current?.contains(target)) return;
    drop(item, { x, y });
  };

  const press = useCallback((event: PointerPress, item: LibraryItem, onDragStart?: () => void) => {
    dragEnded.current = false;
    followItemPress(event, {
      onStart(x, y) {
        onDragStart?.();
        latest.current.started();
        setGhost({ item, x, y });
      },
      onMove: (x, y) => setGhost({ item, x, y }),
      onDrop(x, y) {
        setGhost(null);
        dragEnded.current = true;
        dropAt(item, x, y);
      },
      onCancel() {
        setGhost(null);
        dragEnded.current = true;
      },
    });
  }, []);

  /** True once for the click that ends a drag. */
  const clickEndsDrag = useCallback(() => {
    const ended = dragEnded.current;
    dragEnded.current = false;
    return ended;
  }, []);

  return { press, clickEndsDrag, ghost: ghost && <DragGhost ghost={ghost} /> };
}

/** The item's picture or video, or its kind's icon at 21 x 21 when it has no address. */
function DragGhost({ ghost }: { ghost: Ghost }) {
  const { item } = ghost;
  let content: ReactNode = <span className="asset-ghost__icon">{KIND_LABELS[item.kind]}</span>;
  if (item.url !== null && item.kind === "video") content = <video ref={releasedOnRemoval} src={item.url} muted preload="metadata" />;
  else if (item.url !== null && item.kind === "image") content = <img src={item.url} alt="" />;
  return createPortal(
    <div className="asset-ghost" style={{ left: ghost.x + GHOST_OFFSET_PX, top: ghost.y + GHOST_OFFSET_PX }}>
      {content}
    </div>,
    document.body,
  );
}
