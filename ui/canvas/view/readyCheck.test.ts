import { startReadyCheck } from "./readyCheck";

/** Runs the check over frames coming every `gaps[i]` ms, with what the component reports per frame. */
function run(gaps: number[], state: (frame: number) => { panZoom: boolean; fitQueued: boolean }) {
  let now = 0;
  let frame = -1;
  const events: string[] = [];
  let next: (() => void) | null = null;
  startReadyCheck({
    now: () => now,
    nextFrame: (callback) => {
      next = callback;
      return () => (next = null);
    },
    canPanAndZoom: () => state(frame).panZoom,
    fitQueued: () => state(frame).fitQueued,
    restore: () => events.push(`restore@${frame}`),
    ready: () => events.push(`ready@${frame}`),
  });
  for (const gap of gaps) {
    if (!next) break;
    now += gap;
    frame++;
    const callback: () => void = next;
    next = null;
    callback();
  }
  return events;
}

const steady = (count: number, gap = 16) => Array.from({ length: count }, () => gap);

describe("the view's ready check", () => {
  it("restores at once and is ready after three steady frames that follow the restore", () => {
    expect(run(steady(10), () => ({ panZoom: true, fitQueued: false }))).toEqual(["restore@0", "ready@3"]);
  });

  it("waits for a queued fit before restoring and before being ready", () => {
    expect(run(steady(10), (frame) => ({ panZoom: true, fitQueued: frame < 4 }))).toEqual(["restore@4", "ready@7"]);
  });

  it("does not count slow frames as steady", () => {
    expect(run([16, 80, 16, 16, 80, 16, 16, 16], () => ({ panZoom: true, fitQueued: false }))).toEqual(["restore@0", "ready@7"]);
  });

  it("gives up waiting for the pan and zoom after 3 s, and is ready at the latest after 6 s", () => {
    expect(run(steady(20, 500), () => ({ panZoom: false, fitQueued: true }))).toEqual(["restore@11", "ready@11"]);
    expect(run(steady(20, 500), () => ({ panZoom: false, fitQueued: false }))).toEqual(["restore@5", "ready@11"]);
  });
});
