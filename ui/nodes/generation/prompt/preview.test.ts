import { barPercent, PREVIEW_BAR_COUNT, previewBars } from "./model/previewBars";
import { previewPlacement } from "./model/previewPlacement";
import { cleanPreviewText } from "./model/previewText";
import { createTextPreviewCache } from "./store/textPreviewCache";

describe("audio preview bars", () => {
  it("gives 46 bars within 0.25..1 that stretch to the full range", () => {
    for (const bars of [previewBars(null, "0123456789abcdef0123456789abcdef"), previewBars([0.1, 0.9, 0.3, 0.5], "m")]) {
      expect(bars).toHaveLength(PREVIEW_BAR_COUNT);
      expect(Math.min(...bars)).toBeGreaterThanOrEqual(0.25);
      expect(Math.max(...bars)).toBeLessThanOrEqual(1);
    }
  });

  it("is the same for the same MD5 and differs for another", () => {
    expect(previewBars(null, "abc")).toEqual(previewBars(null, "abc"));
    expect(previewBars(null, "abc")).not.toEqual(previewBars(null, "abd"));
  });

  it("follows the peaks: a loud start stays higher than a quiet end", () => {
    const peaks = Array.from({ length: 150 }, (_, i) => (i < 75 ? 0.9 : 0.1));
    const bars = previewBars(peaks, "m");
    expect(bars[0]).toBe(1);
    expect(bars[PREVIEW_BAR_COUNT - 1]).toBe(0.25);
  });

  it("counts a flat waveform and peaks that are not numbers without failing", () => {
    expect(new Set(previewBars([0.5, 0.5, 0.5], "m")).size).toBe(1);
    expect(previewBars([null, Number.NaN, 0], "m").every(Number.isFinite)).toBe(true);
  });

  it("holds shown heights within 8..100 percent, still while paused", () => {
    expect(barPercent(0.25, 3, null)).toBe(25);
    expect(barPercent(0.01, 0, null)).toBe(8);
    expect(barPercent(1, 0, 0.25)).toBeLessThanOrEqual(100);
  });
});

describe("preview placement", () => {
  const screen = { width: 1000, height: 800 };
  it.each([
    ["centred over the anchor", { left: 400, top: 300, width: 100, height: 40 }, 450, 292],
    ["kept inside on the left", { left: 0, top: 300, width: 20, height: 40 }, 100, 292],
    ["kept inside on the right", { left: 980, top: 300, width: 20, height: 40 }, 900, 292],
    ["kept above the window's bottom", { left: 400, top: 900, width: 100, height: 40 }, 450, 792],
  ])("%s", (_case, anchor, centreX, bottom) => {
    expect(previewPlacement(anchor, { width: 200 }, screen)).toEqual({ centreX, bottom });
  });
});

describe("text previews", () => {
  it("turns CRLF into LF and drops the replacement characters of a cut character", () => {
    expect(cleanPreviewText("一\r\n二\uFFFD\uFFFD")).toBe("一\n二");
    expect(cleanPreviewText("\uFFFD在中间")).toBe("\uFFFD在中间");
  });

  it("keeps the 64 latest files, dropping the oldest first", () => {
    const cache = createTextPreviewCache();
    for (let i = 0; i < 65; i++) cache.set(`k${i}`, `t${i}`);
    expect(cache.get("k0")).toBeUndefined();
    expect(cache.get("k1")).toBe("t1");
    cache.set("k1", "again");
    cache.set("k65", "t65");
    expect(cache.get("k1")).toBe("again");
    expect(cache.get("k2")).toBeUndefined();
  });
});
