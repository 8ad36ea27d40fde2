// @vitest-environment happy-dom
import { frameDeadline } from "./frameBudget";

describe("the frame's rendering budget", () => {
  let now = 1000;
  let frames: FrameRequestCallback[] = [];
  const nextFrame = () => {
    const due = frames;
    frames = [];
    due.forEach((callback) => callback(now));
  };

  beforeEach(() => {
    vi.spyOn(performance, "now").mockImplementation(() => now);
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
    nextFrame();
  });
  afterEach(() => vi.restoreAllMocks());

  it("is shared by every render until the next frame, then opens anew", () => {
    const first = frameDeadline();
    const budget = first - now;
    expect(budget).toBeGreaterThan(0);
    // A re-render set off by the first render's measurement, later in the same frame.
    now = first + 5;
    expect(frameDeadline()).toBe(first);
    nextFrame();
    expect(frameDeadline()).toBe(now + budget);
  });
});
