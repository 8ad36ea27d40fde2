// Whether the canvas is zoomed far out, told by the canvas to what it draws: one follower of the
// viewport, where one per drawn element would each be asked again on every frame of a pan.

import { createContext, useContext } from "react";

export const FarBandContext = createContext(false);

export function useFarBand(): boolean {
  return useContext(FarBandContext);
}
