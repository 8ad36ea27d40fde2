import { DECODE_BUDGET_BYTES, decodeRateFor, FULL_DECODE_RATE, MIN_DECODE_RATE, peaksOf, type Waveform } from "./model/waveformPeaks";
import { AUDIO_NOT_FOUND_MESSAGE, createWaveforms, NO_WORKFLOW_MESSAGE, type WaveformServices } from "./waveforms";

describe("peaks", () => {
  it("spreads 10 frames over 150 buckets, each covering at least one frame", () => {
    const left = Float32Array.from([0.1, -0.2, 0.3, -0.4, 0.5, -0.6, 0.7, -0.8, 0.9, -1.5]);
    const right = new Float32Array(10).fill(0.25);
    const peaks = peaksOf([left, right], 10);
    expect(peaks).toHaveLength(150);
    expect(peaks.slice(0, 15)).toEqual(new Array(15).fill(0.25));
    expect(peaks[15]).toBeCloseTo(0.25);
    expect(peaks[30]).toBeCloseTo(0.3);
    expect(peaks.slice(135)).toEqual(new Array(15).fill(1));
  });

  it("gives 150 zeros for a buffer without frames", () => {
    expect(peaksOf([new Float32Array(0)], 0)).toEqual(new Array(150).fill(0));
  });

  it("takes the largest value of each bucket across channels", () => {
    const frames = 300;
    const quiet = new Float32Array(frames);
    const loud = new Float32Array(frames);
    loud[3] = -0.5;
    quiet[1] = 0.25;
    expect(peaksOf([quiet, loud], frames).slice(0, 3)).toEqual([0.25, 0.5, 0]);
  });
});

describe("the decoding rate", () => {
  const bufferBytes = (seconds: number, rate: number) => seconds * rate * 2 * 4;

  it.each([
    ["a song", 240],
    ["an hour", 3600],
    ["three hours", 3 * 3600],
  ])("keeps %s in stereo under the budget", (_case, seconds) => {
    const rate = decodeRateFor(seconds);
    expect(rate).toBeLessThanOrEqual(FULL_DECODE_RATE);
    expect(bufferBytes(seconds, rate)).toBeLessThan(DECODE_BUDGET_BYTES);
  });

  it("decodes short files at full rate and an hour below it", () => {
    expect(decodeRateFor(240)).toBe(FULL_DECODE_RATE);
    expect(decodeRateFor(3600)).toBeLessThan(10_000);
  });

  it.each([null, Number.NaN, Number.POSITIVE_INFINITY, 0])("decodes at the lowest rate when the duration is %s", (duration) => {
    expect(decodeRateFor(duration)).toBe(MIN_DECODE_RATE);
  });

  it("refuses a file too long to fit even at the lowest rate", () => {
    expect(() => decodeRateFor(24 * 3600)).toThrow();
  });
});

function services(overrides: Partial<WaveformServices> = {}) {
  const written: Waveform[] = [];
  const all: WaveformServices = {
    read: vi.fn(async () => null),
    write: vi.fn(async (_wf, waveform) => void written.push(waveform)),
    audioPath: (_wf, md5) => `/data/audio/${md5}.mp3`,
    assetUrl: (path) => `asset://localhost${path}`,
    probeDuration: async () => 7200,
    decode: vi.fn(async (_url, sampleRate) => ({ sampleRate, length: 4, duration: 7200, channels: [Float32Array.from([0, 0.5, 0, 0])] })),
    ...overrides,
  };
  return { all, written };
}

describe("waveforms", () => {
  it("computes a missing waveform at the bounded rate, writes it and keeps it for reads", async () => {
    const { all, written } = services();
    const waveforms = createWaveforms(all);
    const waveform = await waveforms.readOrCompute("wf", "m1");
    expect(all.decode).toHaveBeenCalledWith("asset://localhost/data/audio/m1.mp3", decodeRateFor(7200));
    expect(waveform).toMatchObject({ md5: "m1", duration: 7200, sampleRate: decodeRateFor(7200) });
    expect(waveform.peaks).toHaveLength(150);
    expect(written).toEqual([waveform]);
    expect(await waveforms.read("wf", "m1")).toBe(waveform);
    expect(await waveforms.readOrCompute("wf", "m1")).toBe(waveform);
    expect(all.decode).toHaveBeenCalledTimes(1);
  });

  it("uses the cached file without decoding, and reads it once", async () => {
    const cachedWaveform: Waveform = { md5: "m1", duration: 3, sampleRate: 44100, peaks: [null, 0.5] };
    const { all } = services({ read: vi.fn(async () => cachedWaveform) });
    const waveforms = createWaveforms(all);
    expect(await waveforms.read("wf", "m1")).toBe(cachedWaveform);
    expect(await waveforms.readOrCompute("wf", "m1")).toBe(cachedWaveform);
    expect(all.read).toHaveBeenCalledTimes(1);
    expect(all.decode).not.toHaveBeenCalled();
  });

  it("counts a failed read as none and keeps that answer", async () => {
    const { all } = services({ read: vi.fn(async () => Promise.reject("解析音波文件失败: bad json")) });
    const waveforms = createWaveforms(all);
    expect(await waveforms.read("wf", "m1")).toBeNull();
    expect(await waveforms.read("wf", "m1")).toBeNull();
    expect(all.read).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["without a workflow", "", {}, NO_WORKFLOW_MESSAGE],
    ["without the file in the manifest", "wf", { audioPath: () => null }, AUDIO_NOT_FOUND_MESSAGE],
  ])("fails %s", async (_case, workflowId, overrides, message) => {
    const { all } = services(overrides);
    await expect(createWaveforms(all).readOrCompute(workflowId, "m1")).rejects.toBe(message);
  });

  it("forgets a failed computation so the next call tries again", async () => {
    let attempts = 0;
    const decode = vi.fn(async (_url: string, sampleRate: number) => {
      if (++attempts === 1) throw new Error("EncodingError");
      return { sampleRate, length: 0, duration: 0, channels: [] };
    });
    const waveforms = createWaveforms(services({ decode, probeDuration: async () => 5 }).all);
    await expect(waveforms.readOrCompute("wf", "m1")).rejects.toThrow("EncodingError");
    expect((await waveforms.readOrCompute("wf", "m1")).sampleRate).toBe(FULL_DECODE_RATE);
  });
});
