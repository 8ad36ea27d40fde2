import type { ModelRecord } from "@/backend";
import { leadingThrottle } from "./throttle";
import { marqueeSlide } from "./marquee";
import { panelSize } from "./panelSizing";
import { powerBlockReason, priceOf, type PriceInput } from "./price";

const record = (extra: Partial<ModelRecord> = {}): ModelRecord => ({
  billingMode: "PER_CALL",
  inputPrice: 10,
  paramsJson: JSON.stringify([{ key: "resolution", options: [{ value: "1K" }, { value: "4K" }] }]),
  priceRulesJson: JSON.stringify({ surcharges: { resolution: { "4K": 5 }, images: { "*": 3 }, videos: { "*": 7 } } }),
  ...extra,
});
const durationBilled = record({ billedByVideoDuration: true });
const noRefs = { images: false, videos: false, audios: false };

describe("the price", () => {
  it.each<[string, PriceInput, string | null, number]>([
    ["image: unit price times the count", { kind: "image", record: record(), values: { resolution: "4K", count: "4张" } }, "⚡60", 60],
    ["image: a count given apart from the values", { kind: "image", record: record(), values: { count: "4张" }, count: 2 }, "⚡20", 20],
    ["image: an unknown count is one", { kind: "image", record: record(), values: { count: "3张" } }, "⚡10", 10],
    ["a custom model shows none", { kind: "image", record: undefined, values: {} }, null, 0],
    ["audio: the unit price", { kind: "audio", record: record(), values: { resolution: "4K" } }, "⚡15", 15],
    ["video: reference kinds select surcharges", { kind: "video", record: record(), values: {}, references: { images: true, videos: true, audios: false } }, "⚡20", 20],
    ["video: no references, no surcharge", { kind: "video", record: record(), values: {}, references: noRefs }, "⚡10", 10],
    ["video billed by length: seconds rounded up", { kind: "video", record: durationBilled, values: {}, references: noRefs, upstreamDuration: 4.2 }, "⚡50", 50],
    ["video billed by length, not yet measured: shown but not weighed", { kind: "video", record: durationBilled, values: {}, references: noRefs, upstreamDuration: null }, "⚡10", 0],
    ["video not billed by length ignores the duration", { kind: "video", record: record(), values: {}, references: noRefs, upstreamDuration: 9 }, "⚡10", 10],
  ])("%s", (_case, input, label, cost) => {
    expect(priceOf(input)).toEqual({ label, cost });
  });

  it.each<[number | null, number, string | null]>([
    [null, 100, null],
    [5, 0, null],
    [10, 10, null],
    [9.5, 10, "电量不足"],
  ])("with balance %j and cost %j the power check says %j", (balance, cost, reason) => {
    expect(powerBlockReason(balance, cost)).toBe(reason);
  });
});

describe("the panel's size", () => {
  it.each<[string, Parameters<typeof panelSize>, number, number]>([
    ["image at zoom 1", ["image", 1], 633.6, 1],
    ["image zoomed in keeps its screen size", ["image", 2], 633.6, 0.5],
    ["image zoomed out shrinks to 0.8", ["image", 0.5], 575.52, 1.6],
    ["audio counts as 436 wide", ["audio", 1], 575.52, 1],
    ["a wide video is capped", ["video", 1, 1000], 760.32, 1],
    ["a video without width counts as 436", ["video", 1, undefined], 575.52, 1],
    ["a non-positive width counts as 436", ["video", 1, -5], 575.52, 1],
    ["a zoom that is no positive number counts as 1", ["image", 0], 633.6, 1],
  ])("%s", (_case, args, width, scale) => {
    const size = panelSize(...args);
    expect(size.width).toBeCloseTo(width, 6);
    expect(size.scale).toBeCloseTo(scale, 6);
  });
});

describe("the description slide", () => {
  it.each<[number, ReturnType<typeof marqueeSlide>]>([
    [0, null],
    [-3, null],
    [30, { distance: 32, durationMs: 2_000 }],
    [123, { distance: 125, durationMs: 2_460 }],
    [1_000, { distance: 1_002, durationMs: 15_000 }],
  ])("for an overflow of %i px", (overflow, slide) => {
    expect(marqueeSlide(overflow)).toEqual(slide);
  });
});

it("runs the first call of a burst and drops the rest for 500 ms", () => {
  let now = 0;
  const mayRun = leadingThrottle(500, () => now);
  const runs = [0, 100, 499, 500, 700, 1_001].map((at) => ((now = at), mayRun()));
  expect(runs).toEqual([true, false, false, true, false, true]);
});
