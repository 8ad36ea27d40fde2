// The frame of the view's menus: placed at the pointer within the window (again whenever the menu
// changes size), closed on a press outside every menu and on Escape.

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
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

  const placeAtPoint = useCallback(() => {
    const element = ref.current;
    if (!element) return;
    const { width, height } = element.getBoundingClientRect();
    const next = placeMenu({ x, y }, { width, height }, { width: window.innerWidth, height: window.innerHeight });
    setPlace((shown) => (shown.left === next.left && shown.top === next.top ? shown : next));
  }, [x, y]);

  // After every drawing, before it is painted: a section that opens inside the menu (the text
  // node's 样式) makes it larger, and the larger menu must keep to the window too.
  useLayoutEffect(placeAtPoint);
  // A change of size that comes without a drawing of the menu (fonts arriving, the window resized).
  useEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(placeAtPoint);
    observer.observe(element);
    window.addEventListener("resize", placeAtPoint);
    return () => {
      observer.disconnect();
      window.removeEventListener("resize", placeAtPoint);
    };
  }, [placeAtPoint]);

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
