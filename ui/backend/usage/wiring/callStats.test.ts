// @vitest-environment happy-dom
import { backendTestBed, openBackendWindow, TEST_START_TIME } from "../../../test/fakeBackend";
import { dateKey } from "../model/callStats";

const APP = "parvel2-store.json";
const TODAY = dateKey(TEST_START_TIME);
const HOUR = new Date(TEST_START_TIME).getHours();

const bed = backendTestBed();

const storedToday = () => {
  const record = bed.bus.savedValue(APP, "call-stats") as { days: Record<string, number[]> } | undefined;
  return (record?.days[TODAY] ?? []).reduce((sum, count) => sum + count, 0);
};

async function twoWindows(stored: Record<string, unknown> = {}) {
  const main = await bed.open(stored);
  const other = await openBackendWindow(bed.bus, bed.backend, "wf-1");
  main.api.watchCallStats();
  other.api.watchCallStats();
  return { main, other };
}

describe("call counts shared by two windows", () => {
  it("a write that read the record before the other window wrote merges again: no count is lost", async () => {
    const { main, other } = await twoWindows();
    const hold = bed.bus.holdWrites(main.bridge, APP);
    main.api.recordCall();
    await hold.reached;
    other.api.recordCall();
    other.api.recordCall();
    await vi.advanceTimersByTimeAsync(0);
    expect(storedToday()).toBe(2);
    // The other window's counts and its own, before its write is through.
    expect(main.api.todayCalls()).toBe(3);

    hold.release();
    await vi.advanceTimersByTimeAsync(0);
    expect(storedToday()).toBe(3);
    expect([main.api.todayCalls(), other.api.todayCalls()]).toEqual([3, 3]);
  });

  it("adds onto a record stored earlier and tells the listeners of both windows", async () => {
    const earlier = { days: { [TODAY]: Array.from({ length: 24 }, (_, hour) => (hour === HOUR ? 5 : 0)) } };
    const { main, other } = await twoWindows({ "call-stats": earlier });
    const heard = { main: 0, other: 0 };
    main.api.onCallStatsChange(() => heard.main++);
    other.api.onCallStatsChange(() => heard.other++);
    main.api.recordCall();
    await vi.advanceTimersByTimeAsync(0);
    expect(storedToday()).toBe(6);
    expect(other.api.hourlyCalls(TODAY)[HOUR]).toBe(6);
    expect(heard.main).toBeGreaterThan(0);
    expect(heard.other).toBeGreaterThan(0);
  });

  it("keeps counts that could not be written and writes them with the next call", async () => {
    const { main } = await twoWindows();
    bed.bus.setFailing(APP, "set");
    main.api.recordCall();
    await vi.advanceTimersByTimeAsync(0);
    expect(main.api.todayCalls()).toBe(1);
    expect(storedToday()).toBe(0);

    bed.bus.setFailing(APP, "set", false);
    main.api.recordCall();
    await vi.advanceTimersByTimeAsync(0);
    expect(storedToday()).toBe(2);
    expect(main.api.todayCalls()).toBe(2);
  });
});
