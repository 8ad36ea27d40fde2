import { createViewportKeeper } from "./viewportKeeping";

describe("keeping a workflow's viewport", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("writes the value noted 400 ms after the first change, at most once per 400 ms", () => {
    const write = vi.fn();
    const keeper = createViewportKeeper(write);
    keeper.observe({ x: 1, y: 1, zoom: 1 });
    keeper.start({ x: 0, y: 0, zoom: 1 });
    keeper.observe({ x: 0, y: 0, zoom: 1 });
    vi.advanceTimersByTime(1000);
    expect(write).not.toHaveBeenCalled();

    keeper.observe({ x: 5, y: 0, zoom: 1 });
    vi.advanceTimersByTime(300);
    keeper.observe({ x: 9, y: 2, zoom: 2 });
    vi.advanceTimersByTime(99);
    expect(write).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(write.mock.calls).toEqual([[{ x: 9, y: 2, zoom: 2 }]]);
  });

  it("on leaving, cancels the pending save and writes the last value at once, but only once keeping began", () => {
    const write = vi.fn();
    const keeper = createViewportKeeper(write);
    keeper.leave();
    expect(write).not.toHaveBeenCalled();

    keeper.start({ x: 0, y: 0, zoom: 1 });
    keeper.observe({ x: 3, y: 4, zoom: 0.5 });
    keeper.leave();
    vi.advanceTimersByTime(1000);
    expect(write.mock.calls).toEqual([[{ x: 3, y: 4, zoom: 0.5 }]]);
  });
});
