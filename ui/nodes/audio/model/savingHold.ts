// After an import or an upload, an audio node stays "saving" until its waveform is ready, so the
// user sees one continuous wait instead of a node that looks done but cannot draw yet.

export type WaveformStatus = "idle" | "analysing" | "loaded" | "failed";

export interface SavingHoldInput {
  /** An import was pending, or an upload ran, in this node. */
  armed: boolean;
  /** The node is shown in detail: only then is a waveform made. */
  detail: boolean;
  hasAudio: boolean;
  waveform: WaveformStatus;
}

export function holdsSaving({ armed, detail, hasAudio, waveform }: SavingHoldInput): boolean {
  // Out of detail no waveform is made (a long file's takes seconds and much memory), so a stored
  // file is all there is to wait for.
  if (!armed || !detail) return false;
  return waveform === "analysing" || (hasAudio && waveform !== "loaded" && waveform !== "failed");
}
