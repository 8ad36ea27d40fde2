// After an import or an upload, an audio node stays "saving" until its waveform is ready, so the
// user sees one continuous wait instead of a node that looks done but cannot draw yet.

export type WaveformStatus = "idle" | "analysing" | "loaded" | "failed";

export interface SavingHoldInput {
  /** An import was pending, or an upload ran, in this node. */
  armed: boolean;
  hasAudio: boolean;
  waveform: WaveformStatus;
}

export function holdsSaving({ armed, hasAudio, waveform }: SavingHoldInput): boolean {
  if (!armed) return false;
  return waveform === "analysing" || (hasAudio && waveform !== "loaded" && waveform !== "failed");
}
