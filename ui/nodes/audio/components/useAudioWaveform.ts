// The waveform of the node's stored audio: nothing is loaded until the node is shown in detail; then
// the cached one is read, else computed once for the page.

import { useEffect, useState } from "react";
import { pageWaveforms, type Waveform } from "@/canvas";
import type { WaveformStatus } from "../model/savingHold";

export interface AudioWaveform {
  waveform: Waveform | null;
  status: WaveformStatus;
}

interface Loaded extends AudioWaveform {
  key: string;
}

const NOT_LOADED: AudioWaveform = { waveform: null, status: "idle" };

export function useAudioWaveform(workflowId: string | null, md5: string | null, detail: boolean): AudioWaveform {
  const key = workflowId && md5 ? `${workflowId}\n${md5}` : null;
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const current = loaded !== null && loaded.key === key ? loaded : null;
  const done = current?.status === "loaded";

  useEffect(() => {
    if (!detail || key === null || done) return;
    let wanted = true;
    setLoaded({ key, waveform: null, status: "analysing" });
    pageWaveforms.readOrCompute(workflowId!, md5!).then(
      (waveform) => wanted && setLoaded({ key, waveform, status: "loaded" }),
      () => wanted && setLoaded({ key, waveform: null, status: "failed" }),
    );
    return () => {
      // Left unfinished: a later display asks again (and gets the same computation).
      if (wanted) setLoaded((previous) => (previous?.key === key && previous.status === "analysing" ? null : previous));
      wanted = false;
    };
  }, [detail, key, done, workflowId, md5]);

  return current ?? NOT_LOADED;
}
