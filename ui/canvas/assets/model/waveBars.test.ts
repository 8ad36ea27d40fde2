import { formatDuration, waveBars } from "./waveBars";

describe("wave bars", () => {
  it("folds many peaks into 90 bars, each the largest of its share", () => {
    const peaks = Array.from({ length: 180 }, (_, i) => (i === 5 ? 0.9 : i % 2 === 0 ? 0.25 : 0.5));
    const bars = waveBars(peaks, 20, 0);
    expect(bars).toHaveLength(90);
    expect(bars.slice(0, 4).map((b) => b.height)).toEqual([10, 10, 18, 10]);
  });

  it.each([
    ["ten peaks give ten bars", [0.5, 1, 0, 0.1, null, Number.NaN, 0.05, 0.5, 0.5, 0.5], 10, [10, 20, 2, 2, 2, 2, 2, 10, 10, 10]],
    ["no peaks give no bars", [], 0, []],
  ])("%s, at least 2 px high", (_, peaks, count, heights) => {
    const bars = waveBars(peaks as (number | null)[], 20, 0);
    expect(bars).toHaveLength(count);
    expect(bars.map((b) => b.height)).toEqual(heights);
  });

  it("marks the bars whose middle lies left of the playing position", () => {
    const played = waveBars([1, 1, 1, 1], 10, 0.3).map((b) => b.played);
    expect(played).toEqual([true, false, false, false]);
  });

  it.each([
    [null, "--:--"],
    [Number.NaN, "--:--"],
    [0, "0:00"],
    [59.99, "0:59"],
    [61, "1:01"],
    [3725, "62:05"],
  ])("shows %s seconds as %s", (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });
});
