// Open state and drop-up placement of a menu attached to a button.

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { pushEscapeHandler } from "./keyboard";
import { useDismissOnOutsidePress } from "./outsidePress";
import { drawnPopupPlace, type PopupArea } from "./popupSide";

export interface DropdownOptions {
  /** "down" (default), "up", or anything else for automatic placement. */
  direction?: string;
  autoMaxHeight?: number;
  estimateMenuHeight?: (itemCount: number) => number;
  gap?: number;
  /**
   * Where the drawn menu must show whole and uncovered (a node's menus: the canvas, less its tools):
   * once drawn, it turns to the other side of its trigger where only that side has the room, and
   * where neither has, it is cut to the room it has (`menuMaxHeight`) and scrolls.
   */
  area?: PopupArea;
}

const DEFAULT_GAP_PX = 6;
const DEFAULT_MENU_HEIGHT_PX = 300;

/** Whether the menu opens above its trigger. */
export function shouldDropUp(options: DropdownOptions, triggerBottom: number, windowHeight: number): boolean {
  const direction = options.direction ?? "down";
  if (direction === "up") return true;
  if (direction === "down") return false;
  const menuHeight = options.estimateMenuHeight?.(0) ?? options.autoMaxHeight ?? DEFAULT_MENU_HEIGHT_PX;
  return triggerBottom + menuHeight + (options.gap ?? DEFAULT_GAP_PX) > windowHeight;
}

export interface DropdownControl<T extends HTMLElement, M extends HTMLElement> {
  open: boolean;
  setOpen: (open: boolean) => void;
  toggle: () => void;
  triggerRef: RefObject<T | null>;
  menuRef: RefObject<M | null>;
  dropUp: boolean;
  /** The height the open menu is cut to, with an area given; undefined where it shows whole. */
  menuMaxHeight: number | undefined;
}

/** Hook: a press outside the trigger and menu, or Escape, closes an open menu. */
export function useDropdown<T extends HTMLElement = HTMLButtonElement, M extends HTMLElement = HTMLDivElement>(
  options: DropdownOptions = {},
): DropdownControl<T, M> {
  const [open, setOpenState] = useState(false);
  const [dropUp, setDropUp] = useState(false);
  const [menuMaxHeight, setMenuMaxHeight] = useState<number>();
  const triggerRef = useRef<T | null>(null);
  const menuRef = useRef<M | null>(null);
  const optionsRef = useRef(options);
  optionsRef.current = options;
  const dropUpRef = useRef(dropUp);
  dropUpRef.current = dropUp;

  const setOpen = useCallback((next: boolean) => {
    if (next) {
      const bottom = triggerRef.current?.getBoundingClientRect().bottom ?? 0;
      setDropUp(shouldDropUp(optionsRef.current, bottom, window.innerHeight));
    } else {
      setDropUp(false);
    }
    setMenuMaxHeight(undefined);
    setOpenState(next);
  }, []);

  // Measured once as the menu is first drawn: once cut, its height is no longer its own.
  useLayoutEffect(() => {
    const { area, gap = DEFAULT_GAP_PX } = optionsRef.current;
    const [trigger, menu] = [triggerRef.current, menuRef.current];
    if (!open || !area || !trigger || !menu) return;
    const place = drawnPopupPlace(menu, trigger, dropUpRef.current ? "above" : "below", area, gap);
    if (!place) return;
    setDropUp(place.side === "above");
    setMenuMaxHeight(place.cutTo ?? undefined);
  }, [open]);

  const openRef = useRef(open);
  openRef.current = open;
  const toggle = useCallback(() => setOpen(!openRef.current), [setOpen]);
  const close = useCallback(() => setOpen(false), [setOpen]);

  useDismissOnOutsidePress([triggerRef, menuRef], close, open);
  useEffect(() => (open ? pushEscapeHandler(close) : undefined), [open, close]);

  return { open, setOpen, toggle, triggerRef, menuRef, dropUp, menuMaxHeight };
}
