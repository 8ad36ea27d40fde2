// @vitest-environment happy-dom
import { act, cleanup, renderHook } from "@testing-library/react";
import { setBridgeTransport } from "@/native/bridge";
import { FakeBridge, fakeVideo, watchToasts, type FakeVideoSetup } from "@/test";
import { openVideoInPlayer, useFullscreenOwner } from "./wiring/fullscreenOwner";

const EXIT = "fullscreen-video-exit";
let bridge: FakeBridge;

beforeEach(() => {
  bridge = new FakeBridge("wf-one")
    .answer("open_fullscreen_window", "新建成功")
    .answer("close_fullscreen_video", "hidden → destroy scheduled")
    .answer("get_fullscreen_video", { url: "asset://a.webm", start_time: 0, autoplay: false, owner_label: "wf-one" });
  setBridgeTransport(bridge.transport);
});

afterEach(() => {
  cleanup();
  setBridgeTransport(undefined);
  vi.restoreAllMocks();
});

function owner(nodeId: string, setup: FakeVideoSetup = {}, url: string | null = `asset://${nodeId}.webm`) {
  const video = fakeVideo(setup);
  const hook = renderHook(() => useFullscreenOwner(nodeId, video, url));
  return { video, hook, toggle: () => act(() => hook.result.current.toggleFullscreen()), shown: () => hook.result.current.isFullscreen };
}

const settle = () => act(async () => {});
const escape = () => act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));

/** Moves the clock the owner reads past the 2 s in which toggles after an opening are ignored. */
function pastOpenGuard() {
  const later = performance.now() + 2_001;
  vi.spyOn(performance, "now").mockReturnValue(later);
}

describe("opening a node's video in the player", () => {
  it.each([
    ["a playing video", { playing: true, currentTime: 12.5 }, { startTime: 12.5, autoplay: true }],
    ["a paused one", { currentTime: 3 }, { startTime: 3, autoplay: false }],
    ["one whose time is unknown", { currentTime: Number.NaN }, { startTime: 0, autoplay: false }],
  ])("passes the time and play state of %s and pauses it", async (_what, setup, expected) => {
    const node = owner("a", setup);
    node.toggle();
    await settle();
    expect(bridge.callsOf("open_fullscreen_window")).toEqual([{ url: "asset://a.webm", ownerLabel: "wf-one", ...expected }]);
    expect(node.video.paused).toBe(true);
    expect(node.shown()).toBe(true);
  });

  it("opens once on a quick double toggle, and not at all without a URL", async () => {
    let answer = () => {};
    bridge.handle("open_fullscreen_window", () => new Promise<void>((resolve) => (answer = resolve)));
    const node = owner("a");
    node.toggle();
    node.toggle();
    expect(bridge.callsOf("open_fullscreen_window")).toHaveLength(1);
    expect(bridge.callsOf("close_fullscreen_video")).toEqual([]);
    answer();
    await settle();
    expect(node.shown()).toBe(true);

    owner("b", {}, null).toggle();
    expect(bridge.callsOf("open_fullscreen_window")).toHaveLength(1);
  });

  it("keeps the player open on the second click of a double click that came after the opening ended", async () => {
    const node = owner("a");
    node.toggle();
    await settle();
    node.toggle();
    await settle();
    expect(bridge.callsOf("close_fullscreen_video")).toEqual([]);
    expect(node.shown()).toBe(true);

    // Two seconds after the opening a toggle closes it.
    pastOpenGuard();
    node.toggle();
    await settle();
    expect(bridge.callsOf("close_fullscreen_video")).toEqual([{}]);
  });

  it.each([
    ["playing", true],
    ["paused", false],
  ])("shows the failure and leaves a %s video as it was", async (_what, playing) => {
    bridge.fail("open_fullscreen_window", "窗口创建失败");
    const toasts = watchToasts();
    const node = owner("a", { playing });
    node.toggle();
    await settle();
    expect(node.shown()).toBe(false);
    expect(node.video.paused).toBe(!playing);
    expect(node.video.play).toHaveBeenCalledTimes(playing ? 1 : 0);
    expect(toasts()).toEqual([expect.objectContaining({ type: "error", title: "窗口创建失败" })]);

    // The guard ended with the call: the next toggle opens again.
    bridge.answer("open_fullscreen_window", "新建成功");
    node.toggle();
    await settle();
    expect(node.shown()).toBe(true);
  });
});

describe("the exit report", () => {
  it.each([
    ["at 40 s, playing", { current_time: 40, playing: true }, 40, false],
    ["at 7 s, paused", { current_time: 7, playing: false }, 7, true],
    ["without a time", { current_time: null, playing: false }, 12.5, true],
  ])("puts the owner's video %s", async (_what, exit, time, paused) => {
    const node = owner("a", { playing: true, currentTime: 12.5 });
    node.toggle();
    await settle();
    act(() => bridge.emit(EXIT, exit));
    expect(node.shown()).toBe(false);
    expect(node.video.currentTime).toBe(time);
    expect(node.video.paused).toBe(paused);
  });

  it("goes only to the node that opened the latest session", async () => {
    const first = owner("a", { currentTime: 5 });
    const second = owner("b", { currentTime: 9 });
    first.toggle();
    await settle();
    second.toggle();
    await settle();
    expect([first.shown(), second.shown()]).toEqual([false, true]);

    act(() => bridge.emit(EXIT, { current_time: 40, playing: true }));
    expect([first.video.currentTime, first.video.paused]).toEqual([5, true]);
    expect([second.video.currentTime, second.video.paused]).toEqual([40, false]);
  });

  it("changes no node after the asset library opened the session", async () => {
    const node = owner("a", { currentTime: 5 });
    node.toggle();
    await settle();
    await act(() => openVideoInPlayer("asset://library.webm"));
    expect(bridge.callsOf("open_fullscreen_window").at(-1)).toEqual({ url: "asset://library.webm", startTime: 0, autoplay: true, ownerLabel: "wf-one" });
    expect(node.shown()).toBe(false);
    act(() => bridge.emit(EXIT, { current_time: 40, playing: true }));
    expect([node.video.currentTime, node.video.paused]).toEqual([5, true]);
  });

  it("keeps the owner of a session that a failed open did not replace", async () => {
    const first = owner("a");
    first.toggle();
    await settle();
    bridge.fail("open_fullscreen_window", "窗口创建失败");
    await act(() => openVideoInPlayer("asset://library.webm"));
    expect(first.shown()).toBe(true);
  });

  it("comes through one subscription per window, dropped with the last node", () => {
    const nodes = [owner("a"), owner("b"), owner("c")];
    expect(bridge.listenerCount(EXIT)).toBe(1);
    nodes[0]!.hook.unmount();
    nodes[1]!.hook.unmount();
    expect(bridge.listenerCount(EXIT)).toBe(1);
    nodes[2]!.hook.unmount();
    expect(bridge.listenerCount(EXIT)).toBe(0);
    owner("d");
    expect(bridge.listenerCount(EXIT)).toBe(1);
  });
});

describe("closing from the owner", () => {
  it.each([
    ["the toggle", (toggle: () => void) => toggle()],
    ["Escape", escape],
  ])("by %s asks the player to close and waits for its report", async (_what, close) => {
    const node = owner("a");
    node.toggle();
    await settle();
    pastOpenGuard();
    close(node.toggle);
    await settle();
    expect(bridge.callsOf("close_fullscreen_video")).toEqual([{}]);
    expect(node.shown()).toBe(true);
    act(() => bridge.emit(EXIT, { current_time: 1, playing: false }));
    expect(node.shown()).toBe(false);
  });

  it("by an Escape that came while the player was being opened, once it is open", async () => {
    let answer = () => {};
    bridge.handle("open_fullscreen_window", () => new Promise<void>((resolve) => (answer = resolve)));
    const node = owner("a");
    node.toggle();
    escape();
    expect(bridge.callsOf("close_fullscreen_video")).toEqual([]);
    answer();
    await settle();
    expect(bridge.callsOf("close_fullscreen_video")).toEqual([{}]);
  });

  it("leaves a session that another window opened since alone, and stops being its owner", async () => {
    const node = owner("a");
    node.toggle();
    await settle();
    pastOpenGuard();
    bridge.answer("get_fullscreen_video", { url: "asset://b.webm", start_time: 0, autoplay: true, owner_label: "main" });
    node.toggle();
    await settle();
    expect(bridge.callsOf("close_fullscreen_video")).toEqual([]);
    expect(bridge.callsOf("close_fullscreen_window")).toEqual([]);
    expect(node.shown()).toBe(false);
  });

  it("falls back to closing the window, quietly", async () => {
    bridge.fail("close_fullscreen_video", "no session").fail("close_fullscreen_window", "gone");
    const toasts = watchToasts();
    const node = owner("a");
    node.toggle();
    await settle();
    pastOpenGuard();
    node.toggle();
    await settle();
    expect(bridge.callsOf("close_fullscreen_window")).toEqual([{}]);
    expect(toasts()).toEqual([]);
    expect(node.shown()).toBe(true);
  });
});
