// A panel torn off the dock arrives under the pointer and follows it until the button is
// released; this carries where the pointer holds it from the dock to the floating form.

import { createStore } from "zustand/vanilla";

export interface Arrival {
  /** The pointer's distance from the panel's top-left corner. */
  grabX: number;
  grabY: number;
}

export const panelArrival = createStore<Arrival | null>()(() => null);
