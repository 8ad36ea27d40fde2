// @vitest-environment happy-dom
import { onTaskChangesPerFrame } from "./taskChangesPerFrame";

const source = vi.hoisted(() => ({ listeners: new Set<() => void>() }));
vi.mock("@/backend", () => ({
  onGenerationTasksChange: (listener: () => void) => {
    source.listeners.add(listener);
    return () => source.listeners.delete(listener);
  },
}));

const change = () => source.listeners.forEach((listener) => listener());
const FRAME_MS = 20;

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("task changes per frame", () => {
  it("tells every listener once per frame with changes, and nothing in frames without", () => {
    const told = [0, 0];
    const stops = told.map((_, i) => onTaskChangesPerFrame(() => told[i]!++));
    change();
    change();
    change();
    expect(told).toEqual([0, 0]);
    vi.advanceTimersByTime(FRAME_MS);
    expect(told).toEqual([1, 1]);
    vi.advanceTimersByTime(FRAME_MS);
    expect(told).toEqual([1, 1]);
    change();
    vi.advanceTimersByTime(FRAME_MS);
    expect(told).toEqual([2, 2]);
    stops.forEach((stop) => stop());
  });

  it("stops listening with its last listener, drops the pending frame, and listens again for a new one", () => {
    let first = 0;
    const stop = onTaskChangesPerFrame(() => first++);
    change();
    stop();
    expect(source.listeners.size).toBe(0);
    vi.advanceTimersByTime(FRAME_MS);
    expect(first).toBe(0);

    let second = 0;
    const stopSecond = onTaskChangesPerFrame(() => second++);
    change();
    vi.advanceTimersByTime(FRAME_MS);
    expect([first, second]).toEqual([0, 1]);
    stopSecond();
  });
});
