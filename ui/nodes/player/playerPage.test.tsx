// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { createRoot } from "react-dom/client";
import { FullscreenVideoPlayer } from "./components/FullscreenVideoPlayer";
import type { PlayerPageServices, PlayerSession } from "./model/playerSession";

const session = (start_time: number, autoplay = true, url = "asset://clip.webm"): PlayerSession => ({ url, start_time, autoplay });

/** Services whose answers the test gives: each read and close waits for the test to settle it. */
function scriptedServices() {
  const reads: { resolve(value: PlayerSession): void; reject(error: unknown): void }[] = [];
  const closes: { position: { currentTime: number; playing: boolean }; resolve(): void; reject(error: unknown): void }[] = [];
  let refresh = () => {};
  const services: PlayerPageServices = {
    readSession: () => new Promise((resolve, reject) => reads.push({ resolve, reject })),
    onRefresh(handler) {
      refresh = handler;
      return () => (refresh = () => {});
    },
    close: (position) => new Promise((resolve, reject) => closes.push({ position, resolve, reject })),
  };
  return { services, reads, closes, refresh: () => act(() => refresh()) };
}

const settle = () => act(async () => {});
const shownVideo = () => document.querySelector("video");

async function openPage(first: PlayerSession | null = session(12.5)) {
  const fake = scriptedServices();
  render(<FullscreenVideoPlayer services={fake.services} />);
  if (first) {
    fake.reads.at(-1)!.resolve(first);
    await settle();
  }
  return fake;
}

function videoEvent(type: string) {
  act(() => void shownVideo()!.dispatchEvent(new Event(type)));
}

/** The two ways the player page closes: Escape and a double-click on its video. */
const CLOSERS: [string, () => void][] = [
  ["Escape", () => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))],
  ["a double-click on the video", () => void fireEvent.doubleClick(shownVideo()!)],
];

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("the player page", () => {
  it("loads the session, starts at its time when the metadata is known and shows the bar once the video can play", async () => {
    const fake = await openPage(null);
    expect(screen.getByText("加载中…")).toBeTruthy();
    fake.reads[0]!.resolve(session(12.5));
    await settle();
    const video = shownVideo()!;
    expect(video.getAttribute("src")).toBe("asset://clip.webm");
    expect(video.paused).toBe(false);
    expect(video.currentTime).toBe(0);
    expect(document.querySelector("[data-player-bar]")).toBeNull();

    videoEvent("loadedmetadata");
    expect(video.currentTime).toBe(12.5);
    videoEvent("canplay");
    expect(video.classList.contains("fullscreen-player__video--ready")).toBe(true);
    expect(document.querySelector('[data-player-bar="fullscreen"]')).not.toBeNull();
    expect(screen.queryByText("加载中…")).toBeNull();
  });

  it("reads the session again on a refresh and plays the new one from its own start", async () => {
    const fake = await openPage(session(12.5));
    videoEvent("loadedmetadata");
    videoEvent("canplay");
    fake.refresh();
    expect(document.querySelector("[data-player-bar]")).toBeNull();
    fake.reads[1]!.resolve(session(3, false, "asset://second.webm"));
    await settle();
    const video = shownVideo()!;
    expect(video.getAttribute("src")).toBe("asset://second.webm");
    videoEvent("loadedmetadata");
    expect(video.currentTime).toBe(3);
    expect(video.paused).toBe(true);
  });

  it.each([
    ["no session", "未收到视频数据(不是从主窗口发起的全屏)"],
    ["a failed read", "读取视频数据失败:boom"],
  ])("shows %s with a close button", async (_what, message) => {
    const fake = await openPage(null);
    fake.reads[0]!.reject(message);
    await settle();
    expect(screen.getByRole("alert").textContent).toContain(message);
    fireEvent.click(screen.getByText("关闭"));
    expect(fake.closes.map((close) => close.position)).toEqual([{ currentTime: 0, playing: false }]);
  });

  it.each(CLOSERS)("closes on %s with the position and play state, one close at a time", async (_what, close) => {
    const fake = await openPage(session(0, true));
    const video = shownVideo()!;
    video.currentTime = 40;
    const pageHandler = vi.fn();
    window.addEventListener("keydown", pageHandler);
    act(close);
    act(close);
    window.removeEventListener("keydown", pageHandler);
    expect(pageHandler).not.toHaveBeenCalled();
    expect(fake.closes.map((c) => c.position)).toEqual([{ currentTime: 40, playing: true }]);
    expect(video.paused).toBe(true);

    fake.closes[0]!.reject("关闭失败:no window");
    await settle();
    expect(screen.getByRole("alert").textContent).toContain("关闭失败:no window");
    fireEvent.click(screen.getByText("关闭"));
    expect(fake.closes.map((c) => c.position)).toEqual([
      { currentTime: 40, playing: true },
      { currentTime: 40, playing: false },
    ]);
  });

  it.each(CLOSERS)("keeps a video that cannot be loaded invisible and without a bar, says so and how to leave, and closes on %s", async (_what, close) => {
    const fake = await openPage(session(0, true));
    const video = shownVideo()!;
    expect(screen.queryByRole("alert")).toBeNull();
    Object.defineProperty(video, "error", { value: { code: 4, message: "moov atom not found" } });
    videoEvent("error");
    fireEvent.mouseMove(window);
    expect(video.classList.contains("fullscreen-player__video--ready")).toBe(false);
    expect(document.querySelector("[data-player-bar]")).toBeNull();
    expect([...screen.getByRole("alert").querySelectorAll("p")].map((line) => line.textContent)).toEqual(["视频无法加载", "按 Esc 或双击关闭"]);
    act(close);
    expect(fake.closes.map((c) => c.position)).toEqual([{ currentTime: 0, playing: false }]);
  });

  it("takes an Escape pressed as soon as the page is drawn", async () => {
    const fake = scriptedServices();
    const container = document.body.appendChild(document.createElement("div"));
    // The page draws itself as in the player window, outside act(): its effects run when React
    // gets to them, not before the Escape.
    const react = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
    const actEnvironment = react.IS_REACT_ACT_ENVIRONMENT;
    react.IS_REACT_ACT_ENVIRONMENT = false;
    const root = createRoot(container);
    try {
      await new Promise<void>((drawn) => {
        const observer = new MutationObserver(() => {
          observer.disconnect();
          window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
          drawn();
        });
        observer.observe(container, { childList: true });
        root.render(<FullscreenVideoPlayer services={fake.services} />);
      });
      expect(fake.closes).toHaveLength(1);
    } finally {
      root.unmount();
      container.remove();
      react.IS_REACT_ACT_ENVIRONMENT = actEnvironment;
    }
  });

  it("hides the bar and the cursor after 5 s without mouse movement", async () => {
    vi.useFakeTimers();
    await openPage(session(0));
    videoEvent("canplay");
    const page = document.querySelector(".fullscreen-player")!;
    act(() => void vi.advanceTimersByTime(4_000));
    fireEvent.mouseMove(window);
    act(() => void vi.advanceTimersByTime(4_999));
    expect(document.querySelector("[data-player-bar]")).not.toBeNull();
    act(() => void vi.advanceTimersByTime(1));
    expect(document.querySelector("[data-player-bar]")).toBeNull();
    expect(page.classList.contains("fullscreen-player--idle")).toBe(true);
    fireEvent.mouseMove(window);
    expect(document.querySelector("[data-player-bar]")).not.toBeNull();
    expect(page.classList.contains("fullscreen-player--idle")).toBe(false);
  });

  it("says so when the web view refuses to start the video, and keeps the bar up until it plays", async () => {
    vi.useFakeTimers();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const refusal = new DOMException("not allowed", "NotAllowedError");
    const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockRejectedValue(refusal);
    try {
      await openPage(session(0));
      videoEvent("canplay");
      expect(warn).toHaveBeenCalledWith(expect.any(String), refusal);
      act(() => void vi.advanceTimersByTime(5_000));
      expect(document.querySelector('[data-player-bar="fullscreen"]')).not.toBeNull();
      expect(document.querySelector("[data-player-play]")!.getAttribute("aria-label")).toBe("播放");

      videoEvent("play");
      expect(document.querySelector("[data-player-bar]")).toBeNull();
    } finally {
      play.mockRestore();
      warn.mockRestore();
    }
  });
});
