import { useRef } from "react";
import { holdsSaving, type WaveformStatus } from "../model/savingHold";
import { armSavingHold, isSavingHoldArmed } from "../store/savingHolds";

/**
 * When the node's held saving state began (milliseconds since 1970), or null while it is not held.
 * A pending import arms the hold; the import's own overlay shows meanwhile.
 */
export function useSavingHold(nodeId: string, pending: boolean, detail: boolean, hasAudio: boolean, waveform: WaveformStatus): number | null {
  if (pending) armSavingHold(nodeId);
  const held = !pending && holdsSaving({ armed: isSavingHoldArmed(nodeId), detail, hasAudio, waveform });
  const since = useRef<number | null>(null);
  if (!held) since.current = null;
  else since.current ??= Date.now();
  return since.current;
}
