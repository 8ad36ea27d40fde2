// @vitest-environment happy-dom
import { WARM_UP_LIMIT_MS, warmUpListScrolling, type WarmUpEnvironment } from "./scrollWarmUp";

/** Frames and timers run only when the test says so. */
function fakeEnvironment() {
  let frames: (() => void)[] = [];
  const timers: (() => void)[] = [];
  const env: WarmUpEnvironment = {
    document,
    requestFrame: (callback) => void frames.push(callback),
    setTimer: (callback, ms) => {
      expect(ms).toBe(WARM_UP_LIMIT_MS);
      timers.push(callback);
    },
  };
  const nextFrame = () => {
    const due = frames;
    frames = [];
    for (const callback of due) callback();
  };
  return { env, nextFrame, expireTimers: () => timers.forEach((callback) => callback()) };
}

/** Where a property is defined along an element's prototype chain. */
function ownerOf(name: string): object {
  let proto: object | null = HTMLElement.prototype;
  while (proto && !Object.prototype.hasOwnProperty.call(proto, name)) proto = Object.getPrototypeOf(proto);
  return proto!;
}

const standIns = () => [...document.body.querySelectorAll<HTMLElement>(':scope > [aria-hidden="true"]')];
const scrollTops = () => standIns().map((host) => (host.firstElementChild as HTMLElement).scrollTop);

describe("list scrolling warm-up", () => {
  beforeEach(() => {
    // The test page lays nothing out: every list gets a range of 1,000 px.
    vi.spyOn(ownerOf("scrollHeight") as HTMLElement, "scrollHeight", "get").mockReturnValue(1760);
    vi.spyOn(ownerOf("clientHeight") as HTMLElement, "clientHeight", "get").mockReturnValue(760);
  });
  afterEach(() => vi.restoreAllMocks());

  it("shows lists scrolled inside and to the end of their range for two frames, then removes them", async () => {
    const { env, nextFrame } = fakeEnvironment();
    let settled = false;
    const done = warmUpListScrolling(env).then(() => void (settled = true));
    expect(scrollTops()).toEqual([500, 1000]);
    nextFrame();
    expect(standIns()).toHaveLength(2);
    nextFrame();
    await done;
    expect(standIns()).toHaveLength(0);
    expect(settled).toBe(true);
  });

  it("gives up at its time limit when frames do not come", async () => {
    const { env, expireTimers } = fakeEnvironment();
    const done = warmUpListScrolling(env);
    expireTimers();
    await done;
    expect(standIns()).toHaveLength(0);
  });
});
