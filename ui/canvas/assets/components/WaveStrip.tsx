// The waveform strip of an audio row: bars played so far in white, the rest in grey, or a flat line
// while no peaks are known.

import { waveBars } from "../model/waveBars";

export const STRIP_HEIGHT_PX = 24;

export function WaveStrip({ peaks, progress }: { peaks: readonly (number | null)[] | null; progress: number }) {
  const height = STRIP_HEIGHT_PX;
  const bars = peaks && peaks.length > 0 ? waveBars(peaks, height, progress) : null;
  return (
    <svg className="asset-wave" viewBox={`0 0 1 ${height}`} preserveAspectRatio="none" height={height} aria-hidden="true">
      {bars === null ? (
        <rect x={0} y={height / 2 - 0.5} width={1} height={1} fill="#3f3f3f" />
      ) : (
        bars.map((bar, i) => (
          <rect
            key={i}
            x={bar.x + bar.width * 0.2}
            y={(height - bar.height) / 2}
            width={bar.width * 0.6}
            height={bar.height}
            fill={bar.played ? "#ffffff" : "#525252"}
          />
        ))
      )}
    </svg>
  );
}
