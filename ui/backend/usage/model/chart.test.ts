import { EMPTY_CALL_STATS, addCall } from "./callStats";
import { callPoints, chartBars, dailyPoints, hourlyPoints, shortValue } from "./chart";

describe("the chart's figures", () => {
  it("scales bars to the largest value, draws negatives and zeros 2 px high, labels every bar below 10", () => {
    const bars = chartBars(dailyPoints([
      { date: "2026-01-03", value: -5 },
      { date: "2026-01-04", value: 0 },
      { date: "2026-01-05", value: 20 },
      { date: "2026-01-06", value: 10 },
    ]));
    expect(bars).toEqual([
      { heightPx: 2, label: "03", valueText: "-5", tip: "2026-01-03  -5" },
      { heightPx: 2, label: "04", valueText: null, tip: "2026-01-04  0" },
      { heightPx: 94, label: "05", valueText: "20", tip: "2026-01-05  20" },
      { heightPx: 47, label: "06", valueText: "10", tip: "2026-01-06  10" },
    ]);
  });

  it("draws every bar 2 px high when nothing is above zero", () => {
    expect(chartBars(hourlyPoints([{ hour: 0, value: -1 }, { hour: 1, value: 0 }])).map((bar) => bar.heightPx)).toEqual([2, 2]);
  });

  it("with 30 days of calls: 30 bars, every fourth day labelled, no values above the bars", () => {
    const now = new Date(2026, 1, 10, 12).getTime();
    const bars = chartBars(callPoints(addCall(EMPTY_CALL_STATS, now), 30, now));
    expect(bars).toHaveLength(30);
    expect(bars.map((bar) => bar.label).filter((label) => label !== null)).toEqual(["12", "16", "20", "24", "28", "01", "05", "09"]);
    expect(bars.every((bar) => bar.valueText === null)).toBe(true);
    expect(bars.at(-1)).toMatchObject({ heightPx: 94, tip: "2026-02-10  1" });
  });

  it("with one day of calls: today's 24 hours, tips as zero-padded hours", () => {
    const now = new Date(2026, 1, 10, 7, 30).getTime();
    const bars = chartBars(callPoints(addCall(EMPTY_CALL_STATS, now), 1, now));
    expect(bars).toHaveLength(24);
    expect(bars.map((bar) => bar.label).slice(0, 9)).toEqual(["0", null, null, null, "4", null, null, null, "8"]);
    expect(bars[7]).toMatchObject({ heightPx: 94, valueText: null, tip: "07:00  1" });
  });

  // Seven bars leave each value 5 digits, nine bars 4, one bar 39 (a Han character takes two, a point or minus half of one).
  it.each<[number, number, string]>([
    [7, 12.5, "12.5"],
    [7, -12345, "-1.2万"],
    [7, 0.30000000000000004, "0.3"],
    [7, 123456.789, "12万"],
    [7, 98765432109, "988亿"],
    [7, 123456789012, "1e11"],
    [7, 1.5e12, "2万亿"],
    [7, -1.7976931348623157e308, "-2e308"],
    [7, 1e21, "1e21"],
    [7, 0.000123, "1.2e-4"],
    [9, 99999, "10万"],
    [9, -1234, "-1e3"],
    // Nothing fits: the shortest, which the bar's width cuts.
    [9, -1.7976931348623157e308, "-2e308"],
    [9, 12345, "1万"],
    [1, 123456.789, "123456.789"],
    [1, -0.00012345, "-0.00012345"],
    [1, 1e21, "1e21"],
  ])("with %i bars the value %s stands above its bar as %s, its tip telling it whole", (bars, value, text) => {
    const shown = chartBars(Array.from({ length: bars }, (_, hour) => ({ label: String(hour), tip: "01:00", value: hour === 0 ? value : 1 })))[0]!;
    expect(shown.valueText).toBe(text);
    expect(shown.tip).toBe(`01:00  ${value}`);
  });
});

