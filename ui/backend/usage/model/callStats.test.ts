import { addCall, dailyCalls, dateKey, EMPTY_CALL_STATS, hourlyCalls, readCallStats, todayCalls, type CallStats } from "./callStats";

const at = (day: number, hour: number, minute = 0) => new Date(2026, 0, day, hour, minute).getTime();
const hoursWith = (counts: Record<number, number>) => Array.from({ length: 24 }, (_, hour) => counts[hour] ?? 0);

describe("call dates", () => {
  it("counts a call at 23:59 and one at 00:01 in their own dates and hours", () => {
    const stats = addCall(addCall(EMPTY_CALL_STATS, at(5, 23, 59)), at(6, 0, 1));
    expect(stats.days).toEqual({ "2026-01-05": hoursWith({ 23: 1 }), "2026-01-06": hoursWith({ 0: 1 }) });
  });

  it("keeps today and the 29 dates before it across a month's end", () => {
    let stats: CallStats = EMPTY_CALL_STATS;
    for (let day = 0; day < 31; day++) stats = addCall(stats, new Date(2026, 0, 20 + day, 12).getTime());
    const dates = Object.keys(stats.days).sort();
    expect(dates).toHaveLength(30);
    expect(dates[0]).toBe("2026-01-21");
    expect(dates.at(-1)).toBe("2026-02-19");
  });

  it("sums the last n dates oldest first, zero for dates without calls", () => {
    const stats = addCall(addCall(addCall(EMPTY_CALL_STATS, at(3, 9)), at(5, 1)), at(5, 22));
    expect(dailyCalls(stats, 3, at(5, 23))).toEqual([
      { date: "2026-01-03", count: 1 },
      { date: "2026-01-04", count: 0 },
      { date: "2026-01-05", count: 2 },
    ]);
    expect(todayCalls(stats, at(5, 23))).toBe(2);
    expect(hourlyCalls(stats, "2026-01-04")).toEqual(hoursWith({}));
  });

  it("writes dates with a four-digit year and two-digit month and day", () => {
    expect(dateKey(new Date(987, 2, 4, 10))).toBe("0987-03-04");
  });
});

describe("reading a stored record", () => {
  it.each<[string, unknown, CallStats["days"]]>([
    ["no object", "x", {}],
    ["days no object", { days: [1, 2] }, {}],
    ["a one-digit month and day", { days: { "2026-1-5": hoursWith({ 3: 1 }) } }, {}],
    ["a date whose value is no array", { days: { "2026-01-05": 4, "2026-01-06": [1] } }, { "2026-01-06": hoursWith({ 0: 1 }) }],
    ["fractions, negatives and texts", { days: { "2026-01-05": [2.7, -1, "3", null, Infinity] } }, { "2026-01-05": hoursWith({ 0: 2 }) }],
    ["more than 24 entries", { days: { "2026-01-05": [...hoursWith({ 23: 5 }), 9, 9] } }, { "2026-01-05": hoursWith({ 23: 5 }) }],
  ])("%s", (_case, stored, days) => {
    expect(readCallStats(stored).days).toEqual(days);
  });
});
