// @vitest-environment happy-dom
import { act, renderHook } from "@testing-library/react";
import type { manualClock } from "./testSupport";

const clock = vi.hoisted(() => ({ current: null as ReturnType<typeof manualClock> | null }));
vi.mock("./pageDetail", async () => {
  const { manualClock: makeClock } = await import("./testSupport");
  const { createDetailScheduler: make } = await import("./store/detailScheduler");
  clock.current = makeClock();
  return { pageDetail: make(clock.current) };
});

const { pageDetail } = await import("./pageDetail");
const { useSettledNodeDetail } = await import("./components/useSettledNodeDetail");

const node = { id: "v", x: 0, y: 0, width: 100, height: 60, hidden: false };
const wheel = new EventTarget();

describe("detail of a costly body", () => {
  beforeAll(() => {
    const canvas = { paneWidth: 800, paneHeight: 600, x: 0, y: 0, zoom: 1, nodes: [node] };
    pageDetail.attach({ read: () => canvas, subscribe: () => () => {} }, wheel);
    clock.current!.frame();
    clock.current!.frame();
  });

  it("shows at once when drawn while nothing is held back", () => {
    const { result } = renderHook(() => useSettledNodeDetail("v"));
    expect(result.current).toBe(true);
  });

  it("waits for the wheel to settle when drawn meanwhile, though its node has detail", () => {
    act(() => void wheel.dispatchEvent(new Event("wheel")));
    const { result } = renderHook(() => useSettledNodeDetail("v"));
    expect(result.current).toBe(false);
    act(() => clock.current!.advance(300));
    expect(result.current).toBe(true);
  });
});
