// A menu at the pointer, kept 10 px from the window's right and bottom edges and inside its left and
// top edges; a press outside it or Escape closes it.

import { useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useDismissOnOutsidePress } from "@/widgets";

export interface MenuEntry {
  label: string;
  danger?: boolean;
  onSelect(): void;
}

const EDGE_GAP_PX = 10;

export function placeMenu(point: { x: number; y: number }, size: { width: number; height: number }, window: { width: number; height: number }) {
  return {
    left: Math.max(0, Math.min(point.x, window.width - EDGE_GAP_PX - size.width)),
    top: Math.max(0, Math.min(point.y, window.height - EDGE_GAP_PX - size.height)),
  };
}

export function LibraryMenu(props: {
  label: string;
  point: { x: number; y: number };
  entries: MenuEntry[];
  onClose(): void;
  pushEscapeHandler(handler: (event: KeyboardEvent) => void): () => void;
}) {
  const { label, point, entries, onClose, pushEscapeHandler } = props;
  const ref = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState({ left: point.x, top: point.y });
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const size = { width: element.offsetWidth, height: element.offsetHeight };
    setPlace(placeMenu(point, size, { width: window.innerWidth, height: window.innerHeight }));
  }, [point]);
  useLayoutEffect(() => pushEscapeHandler(() => onClose()), [pushEscapeHandler, onClose]);
  useDismissOnOutsidePress([ref], onClose, true);

  return createPortal(
    <div ref={ref} className="asset-menu" role="menu" aria-label={label} style={place} onContextMenu={(e) => e.preventDefault()}>
      {entries.map((entry) => (
        <button
          key={entry.label}
          type="button"
          role="menuitem"
          className={entry.danger ? "asset-menu__item asset-menu__item--danger" : "asset-menu__item"}
          onClick={() => {
            onClose();
            entry.onSelect();
          }}
        >
          {entry.label}
        </button>
      ))}
    </div>,
    document.body,
  );
}
