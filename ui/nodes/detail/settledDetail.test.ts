// @vitest-environment happy-dom
import { act, renderHook } from "@testing-library/react";
import type { manualPageDetail } from "./testSupport";

vi.mock("./pageDetail", async () => (await import("./testSupport")).manualPageDetail());

const { pageDetail, clock } = (await import("./pageDetail")) as unknown as ReturnType<typeof manualPageDetail>;
const { useSettledNodeDetail } = await import("./components/useSettledNodeDetail");

const node = { id: "v", x: 0, y: 0, width: 100, height: 60, hidden: false };
const wheel = new EventTarget();

describe("detail of a costly body", () => {
  beforeAll(() => {
    const canvas = { paneWidth: 800, paneHeight: 600, x: 0, y: 0, zoom: 1, nodes: [node] };
    pageDetail.attach({ read: () => canvas, subscribe: () => () => {} }, wheel);
    clock.frame();
    clock.frame();
  });

  it("shows at once when drawn while nothing is held back", () => {
    const { result } = renderHook(() => useSettledNodeDetail("v"));
    expect(result.current).toBe(true);
  });

  it("waits for the wheel to settle when drawn meanwhile, though its node has detail", () => {
    act(() => void wheel.dispatchEvent(new Event("wheel")));
    const { result } = renderHook(() => useSettledNodeDetail("v"));
    expect(result.current).toBe(false);
    act(() => clock.advance(300));
    expect(result.current).toBe(true);
  });
});
