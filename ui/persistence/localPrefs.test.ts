// @vitest-environment happy-dom
import {
  readModelMetaCache,
  readPreviewAlign,
  readPreviewFontSize,
  writeModelMetaCache,
  writePreviewAlign,
  writePreviewFontSize,
} from "./localPrefs";

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("fullscreen preview font size", () => {
  it.each<[string | null, number]>([
    [null, 15],
    ["abc", 15],
    ["", 15],
    ["17.6", 18],
    ["3", 4],
    ["99", 60],
  ])("stored %j reads as %d", (stored, expected) => {
    if (stored !== null) localStorage.setItem("parvel2.fullscreenPreviewFontSize", stored);
    expect(readPreviewFontSize()).toBe(expected);
  });

  it("reads the earlier key when the present one is absent, and never writes it", () => {
    localStorage.setItem("aiparvel.fullscreenPreviewFontSize", "17.6");
    expect(readPreviewFontSize()).toBe(18);
    writePreviewFontSize(20);
    expect(localStorage.getItem("aiparvel.fullscreenPreviewFontSize")).toBe("17.6");
    expect(localStorage.getItem("parvel2.fullscreenPreviewFontSize")).toBe("20");
    expect(readPreviewFontSize()).toBe(20);
  });

  it("prefers the present key over the earlier one", () => {
    localStorage.setItem("aiparvel.fullscreenPreviewFontSize", "30");
    localStorage.setItem("parvel2.fullscreenPreviewFontSize", "x");
    expect(readPreviewFontSize()).toBe(15);
  });

  it("gives the default when local storage fails", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(readPreviewFontSize()).toBe(15);
    expect(readPreviewAlign()).toBe("left");
  });
});

describe("fullscreen preview alignment", () => {
  it("reads the earlier key and falls back to left for anything unknown", () => {
    localStorage.setItem("aiparvel.fullscreenPreviewAlign", "right");
    expect(readPreviewAlign()).toBe("right");
    localStorage.setItem("parvel2.fullscreenPreviewAlign", "justify");
    expect(readPreviewAlign()).toBe("left");
    writePreviewAlign("center");
    expect(readPreviewAlign()).toBe("center");
    expect(localStorage.getItem("aiparvel.fullscreenPreviewAlign")).toBe("right");
  });
});

describe("model meta cache", () => {
  it("keeps the 300 newest entries on write", () => {
    const cache = Object.fromEntries(
      Array.from({ length: 305 }, (_, i) => [`m${i}`, { name: `n${i}`, logo: "", at: (i * 7919) % 305 }]),
    );
    writeModelMetaCache(cache);
    const kept = readModelMetaCache();
    expect(Object.keys(kept)).toHaveLength(300);
    expect(Math.min(...Object.values(kept).map((e) => e.at))).toBe(5);
  });

  it("reads broken JSON as empty", () => {
    localStorage.setItem("model-meta-cache.v1", "{nope");
    expect(readModelMetaCache()).toEqual({});
  });
});
