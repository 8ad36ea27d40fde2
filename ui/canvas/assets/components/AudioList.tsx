// Audio rows: play sign, name, duration and waveform strip; the library's one player plays them.

import { useEffect, useRef, useState } from "react";
import { useStore } from "zustand";
import type { LibraryWaveform } from "../libraryServices";
import type { LibraryItem } from "../model/libraryItems";
import { formatDuration } from "../model/waveBars";
import { useLibrary } from "./libraryContext";
import { useNearViewport } from "./nearViewport";
import { useItemGestures } from "./useItemGestures";
import { WaveStrip } from "./WaveStrip";

export function AudioList({ items }: { items: LibraryItem[] }) {
  return (
    <div className="asset-audio-list">
      {items.map((item) => (
        <AudioRow key={item.entry.md5} item={item} />
      ))}
    </div>
  );
}

/** The cached waveform once near the visible area; while playing without one, one computed now. */
function useRowWaveform(item: LibraryItem, near: boolean, playing: boolean): LibraryWaveform | null {
  const { services, workflowId } = useLibrary();
  const [waveform, setWaveform] = useState<LibraryWaveform | null>(null);
  const md5 = item.entry.md5;
  const wanted = near || playing;
  const compute = playing && waveform === null;

  useEffect(() => {
    if (!wanted) return;
    let current = true;
    const request = compute ? services.waveforms.readOrCompute(workflowId, md5) : services.waveforms.read(workflowId, md5);
    request.then(
      (found) => {
        if (current && found) setWaveform(found);
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, [wanted, compute, services, workflowId, md5]);
  return waveform;
}

function AudioRow({ item }: { item: LibraryItem }) {
  const { player } = useLibrary();
  const ref = useRef<HTMLDivElement>(null);
  const near = useNearViewport(ref);
  const md5 = item.entry.md5;
  const loaded = useStore(player.state, (state) => (state.md5 === md5 ? state : null));
  const playing = loaded?.playing ?? false;
  const waveform = useRowWaveform(item, near, playing);
  const duration = loaded?.duration ?? waveform?.duration ?? null;
  const progress = loaded && duration ? loaded.currentTime / duration : 0;

  return (
    <div
      ref={ref}
      className={playing ? "asset-audio-row asset-audio-row--playing" : "asset-audio-row"}
      role="button"
      aria-label={`${playing ? "暂停" : "播放"} ${item.name}`}
      {...useItemGestures(item)}
    >
      <span className="asset-audio-row__sign" aria-hidden="true">
        {playing ? "❚❚" : "▶"}
      </span>
      <span className="asset-audio-row__name" title={item.name}>
        {item.name}
      </span>
      <span className="asset-audio-row__time">{formatDuration(duration)}</span>
      <WaveStrip peaks={waveform?.peaks ?? null} progress={progress} />
    </div>
  );
}
