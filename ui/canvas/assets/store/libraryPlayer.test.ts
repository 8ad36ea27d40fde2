// @vitest-environment happy-dom
import { LibraryPlayer } from "./libraryPlayer";
import { createPanelState } from "./panelState";

describe("the library player", () => {
  function player() {
    const media = document.createElement("audio");
    const p = new LibraryPlayer(() => media);
    const settle = () => new Promise((r) => setTimeout(r, 0));
    return { p, media, settle, state: () => p.state.getState() };
  }

  it("plays a row, pauses and resumes it on the next clicks, and switches to another row", async () => {
    const { p, media, settle, state } = player();
    p.toggle("a", "asset://a.mp3");
    await settle();
    expect([state().md5, state().playing, media.src]).toEqual(["a", true, "asset://a.mp3"]);
    p.toggle("a", "asset://a.mp3");
    expect(state().playing).toBe(false);
    p.toggle("a", "asset://a.mp3");
    await settle();
    expect(state().playing).toBe(true);
    p.toggle("b", "asset://b.mp3");
    await settle();
    expect([state().md5, state().playing, media.src]).toEqual(["b", true, "asset://b.mp3"]);
  });

  it("starts an ended item again from 0", async () => {
    const { p, media, settle, state } = player();
    p.toggle("a", "asset://a.mp3");
    await settle();
    media.pause();
    Object.defineProperty(media, "ended", { configurable: true, get: () => true });
    media.currentTime = 12;
    media.dispatchEvent(new Event("ended"));
    expect([state().playing, state().currentTime]).toEqual([false, 0]);
    p.toggle("a", "asset://a.mp3");
    expect(media.currentTime).toBe(0);
  });

  it("forgets only the loaded item", async () => {
    const { p, settle, state } = player();
    p.toggle("a", "asset://a.mp3");
    await settle();
    p.forget("b");
    expect(state().md5).toBe("a");
    p.forget("a");
    expect(state()).toEqual({ md5: null, playing: false, currentTime: 0, duration: null });
  });
});

describe("the library panel", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("closes after its 180 ms animation, and opens again when toggled while closing", () => {
    const panel = createPanelState();
    const phase = () => panel.store.getState().phase;
    panel.toggle();
    expect(phase()).toBe("open");
    panel.toggle();
    vi.advanceTimersByTime(179);
    expect(phase()).toBe("closing");
    panel.toggle();
    vi.advanceTimersByTime(500);
    expect(phase()).toBe("open");
    panel.close();
    vi.advanceTimersByTime(180);
    expect(phase()).toBe("closed");
  });
});
