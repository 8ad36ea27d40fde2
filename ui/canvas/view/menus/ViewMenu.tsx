// The frame of the view's menus: placed at the pointer within the window, closed on a press
// outside every menu and on Escape.

import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { pushEscapeHandler, useDismissOnOutsidePress } from "@/widgets";
import { closeMenu } from "./menuFamily";
import { placeMenu } from "./menuPlacement";

export const VIEW_MENU_SELECTOR = ".canvas-menu";

export interface ViewMenuProps {
  id: string;
  label: string;
  x: number;
  y: number;
  children: ReactNode;
}

export function ViewMenu({ id, label, x, y, children }: ViewMenuProps) {
  const ref = useRef<HTMLDivElement | null>(null);
  const [place, setPlace] = useState({ left: x, top: y });

  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const { width, height } = element.getBoundingClientRect();
    setPlace(placeMenu({ x, y }, { width, height }, { width: window.innerWidth, height: window.innerHeight }));
  }, [x, y]);

  useEffect(() => pushEscapeHandler(() => closeMenu(id)), [id]);
  // A press inside another menu of the family belongs to that menu.
  useDismissOnOutsidePress([ref], () => closeMenu(id), true, VIEW_MENU_SELECTOR);

  return createPortal(
    <div ref={ref} className="canvas-menu" role="menu" aria-label={label} style={{ left: place.left, top: place.top }}>
      {children}
    </div>,
    document.body,
  );
}

export interface MenuEntryProps {
  label: string;
  onPick: () => void;
  disabled?: boolean;
}

export function MenuEntry({ label, onPick, disabled }: MenuEntryProps) {
  return (
    <button type="button" role="menuitem" className="canvas-menu__entry" onClick={onPick} disabled={disabled}>
      {label}
    </button>
  );
}

export function MenuDivider() {
  return <div className="canvas-menu__divider" role="separator" />;
}
