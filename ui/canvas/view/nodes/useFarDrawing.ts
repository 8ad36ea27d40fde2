// Whether a node draws its far body: in the far zoom band, for a kind that has one. A node the
// pointer has entered, or the only selected node, draws its full body there too, so that its menu,
// editing and panel keep working; it stays so while it is drawn. A node entering the view while
// zoomed far out only reads the band: it follows the selection only while it is selected itself.

import { useReducer, useSyncExternalStore } from "react";
import { canvasStore } from "../../store/canvasStore";
import { useFarBand } from "../farBand";

export interface FarDrawing {
  far: boolean;
  /** Switches the node to its full body; absent when it draws that already. */
  wake?: () => void;
}

const awake = () => true;

export function useFarDrawing(id: string, hasFarBody: boolean, selected: boolean): FarDrawing {
  const farBand = useFarBand() && hasFarBody;
  const onlySelected = useOnlySelected(id, farBand && selected);
  const [woken, wake] = useReducer(awake, false);
  const far = farBand && !woken && !onlySelected;
  return far ? { far, wake } : { far };
}

const NOT_WATCHING = () => () => {};

/** Whether the node is the only one selected, followed only while `watching`. */
function useOnlySelected(id: string, watching: boolean): boolean {
  const read = () => {
    if (!watching) return false;
    const order = canvasStore.getState().selectionOrder;
    return order.length === 1 && order[0] === id;
  };
  return useSyncExternalStore(watching ? canvasStore.subscribe : NOT_WATCHING, read, read);
}
