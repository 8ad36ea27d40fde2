import { canvasResolution, drawWaveform, PLACEHOLDER_PEAKS, type WaveformContext } from "./model/waveformDrawing";

interface Drawn {
  bars: { x: number; y: number; width: number; height: number; color: string }[];
  playhead: { x: number; height: number; color: string } | null;
}

/** A context that keeps what was drawn on it. */
function recordingContext(): WaveformContext & { drawn: Drawn } {
  const drawn: Drawn = { bars: [], playhead: null };
  let pending: Omit<Drawn["bars"][number], "color"> | null = null;
  return {
    drawn,
    fillStyle: "",
    clearRect() {},
    beginPath() {
      pending = null;
    },
    roundRect(x: number, y: number, width: number, height: number) {
      pending = { x, y, width, height };
    },
    fill() {
      if (pending) drawn.bars.push({ ...pending, color: String(this.fillStyle) });
    },
    fillRect(x: number, _y: number, _width: number, height: number) {
      drawn.playhead = { x, height, color: String(this.fillStyle) };
    },
  } as WaveformContext & { drawn: Drawn };
}

function draw(peaks: readonly (number | null)[], progress = 0, seeking = false, size = { width: 240, height: 40 }) {
  const context = recordingContext();
  drawWaveform(context, { ...size, peaks, progress, seeking });
  return context.drawn;
}

describe("the audio node's waveform drawing", () => {
  it.each([
    [150, 120],
    [60, 60],
    [1, 1],
  ])("%i peaks draw %i columns", (peaks, columns) => {
    expect(draw(Array.from({ length: peaks }, () => 0.5)).bars).toHaveLength(columns);
  });

  it("gives each column the largest peak it covers, at least 2 px high, centred, 1 px wide", () => {
    // 150 peaks in 120 columns: column 2 covers peak 2 only, column 3 covers peaks 3 and 4.
    const peaks = Array.from({ length: 150 }, (_, i) => (i === 4 ? 1 : 0));
    const { bars } = draw(peaks);
    expect(bars[2]).toMatchObject({ x: 4, height: 2, y: 19, width: 1 });
    expect(bars[3]).toMatchObject({ x: 6, height: 40, y: 0 });
    expect(bars[4]).toMatchObject({ height: 2 });
  });

  it("draws played columns white, the rest grey, and the playhead where playback stands", () => {
    const { bars, playhead } = draw(Array.from({ length: 60 }, () => 1), 0.5);
    expect(bars.filter((bar) => bar.color === "#ffffff")).toHaveLength(30);
    expect(bars.slice(30).every((bar) => bar.color === "#525252")).toBe(true);
    expect(playhead).toEqual({ x: 120, height: 40, color: "#f97316" });
    expect(draw([1], 0.5, true).playhead?.color).toBe("#fb923c");
  });

  it("draws unreadable peaks as flat columns and stands in 150 full peaks while none are loaded", () => {
    expect(draw([null, 1]).bars.map((bar) => bar.height)).toEqual([2, 40]);
    expect(PLACEHOLDER_PEAKS).toHaveLength(150);
    expect(new Set(PLACEHOLDER_PEAKS)).toEqual(new Set([1]));
  });
});

describe("the waveform canvas's resolution", () => {
  it.each([
    // pixel ratio, visual viewport scale, zoom, factor
    [1, 1, 1, 1],
    [2, 1, 1.5, 3],
    [2, 1.5, 0.6, 1.8],
    [2, 1, 0.5, 0.4],
    [1, 1, 0.1, 0.2],
  ])("ratio %f, scale %f, zoom %f: %f", (ratio, scale, zoom, factor) => {
    expect(canvasResolution(ratio, scale, zoom)).toBeCloseTo(factor);
  });
});
