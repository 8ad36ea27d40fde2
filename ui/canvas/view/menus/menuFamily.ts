// The canvas's menus (the connect-node menu, the canvas context menu and the node menus) are one
// family: opening one closes whichever was open.

import { createStore } from "zustand/vanilla";
import { useStore } from "zustand";

export interface OpenMenu<Payload = unknown> {
  /** Which menu: "connect-node", "canvas" or a node menu's own name. */
  id: string;
  /** Client point the menu opens at. */
  x: number;
  y: number;
  payload?: Payload;
}

export const menuFamily = createStore<OpenMenu | null>()(() => null);

export function openMenu(menu: OpenMenu): void {
  menuFamily.setState(menu, true);
}

/** Closes the open menu, or only the named one when given. */
export function closeMenu(id?: string): void {
  const open = menuFamily.getState();
  if (open && (id === undefined || open.id === id)) menuFamily.setState(null, true);
}

/** The named menu while it is the open one, else null. */
export function useOpenMenu<Payload>(id: string): OpenMenu<Payload> | null {
  return useStore(menuFamily, (open) => (open?.id === id ? (open as OpenMenu<Payload>) : null));
}
