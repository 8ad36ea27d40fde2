// @vitest-environment happy-dom
import { createSplash, type Splash } from "./splash";

const SPLASH_MARKUP = '<style id="splash-style"></style><div id="splash"></div><div id="root"></div>';

/** A page whose head script showed the splash at `shownAt` on the fake clock. */
function pageWithSplash(shownAt: number | undefined, pageClass?: string): Splash {
  document.documentElement.className = pageClass ?? "";
  document.body.innerHTML = SPLASH_MARKUP;
  return createSplash({
    document,
    now: () => Date.now(),
    shownAt: () => shownAt,
    requestFrame: (callback) => setTimeout(callback, 16),
  });
}

const splashState = () => {
  const element = document.getElementById("splash");
  if (!element) return document.getElementById("splash-style") ? "style left" : "removed";
  return element.classList.contains("is-out") ? "fading" : "shown";
};

beforeEach(() => vi.useFakeTimers({ now: 0 }));
afterEach(() => {
  vi.useRealTimers();
  document.documentElement.className = "";
});

describe("splash dismissal", () => {
  it("stays 320 ms from its first paint, then fades for 260 ms", async () => {
    const splash = pageWithSplash(0);
    await vi.advanceTimersByTimeAsync(100);
    splash.dismissSplash();
    await vi.advanceTimersByTimeAsync(219);
    expect(splashState()).toBe("shown");
    await vi.advanceTimersByTimeAsync(1);
    expect(splashState()).toBe("fading");
    await vi.advanceTimersByTimeAsync(259);
    expect(splashState()).toBe("fading");
    await vi.advanceTimersByTimeAsync(1);
    expect(splashState()).toBe("removed");
  });

  it("counts from the script's load when the head script left no time", async () => {
    await vi.advanceTimersByTimeAsync(50);
    const splash = pageWithSplash(undefined);
    splash.dismissSplash();
    await vi.advanceTimersByTimeAsync(319);
    expect(splashState()).toBe("shown");
    await vi.advanceTimersByTimeAsync(1);
    expect(splashState()).toBe("fading");
  });

  it("waits for every hold, and a release counts once", async () => {
    const splash = pageWithSplash(0);
    const removed = vi.fn();
    splash.onSplashRemoved(removed);
    const releaseCanvas = splash.holdSplash("workflow-loading");
    const releaseOther = splash.holdSplash("other");
    splash.dismissSplash();
    await vi.advanceTimersByTimeAsync(1000);
    releaseCanvas();
    releaseCanvas();
    await vi.advanceTimersByTimeAsync(1000);
    expect(splashState()).toBe("shown");
    releaseOther();
    await vi.advanceTimersByTimeAsync(260);
    expect(splashState()).toBe("removed");
    expect(removed).toHaveBeenCalledOnce();
  });

  it("leaves at 15 s after the script loaded whatever still holds it", async () => {
    const splash = pageWithSplash(0);
    splash.holdSplash("workflow-loading");
    splash.dismissSplash();
    await vi.advanceTimersByTimeAsync(14_999);
    expect(splash.isSplashVisible()).toBe(true);
    expect(splashState()).toBe("shown");
    await vi.advanceTimersByTimeAsync(1);
    expect(splashState()).toBe("fading");
    await vi.advanceTimersByTimeAsync(260);
    expect(splash.isSplashVisible()).toBe(false);
  });

  it.each(["no-splash", "skip-splash"])("with %s nothing holds and the elements go at once", (pageClass) => {
    const splash = pageWithSplash(0, pageClass);
    expect(splash.isSplashVisible()).toBe(false);
    splash.holdSplash("workflow-loading");
    splash.dismissSplash();
    expect(splashState()).toBe("removed");
  });

  it("dismisses once the root has drawn an element and two more frames passed", async () => {
    // Frames every 16 ms; the 320 ms minimum has long passed.
    await vi.advanceTimersByTimeAsync(1000);
    const splash = pageWithSplash(0);
    const root = document.getElementById("root")!;
    splash.releaseSplashWhenRendered(root);
    await vi.advanceTimersByTimeAsync(16 * 5);
    expect(splashState()).toBe("shown");
    root.append(document.createElement("main"));
    // Seen on the next frame, then two more frames.
    await vi.advanceTimersByTimeAsync(16 * 3 - 1);
    expect(splashState()).toBe("shown");
    await vi.advanceTimersByTimeAsync(1);
    expect(splashState()).toBe("fading");
  });
});
