import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { fakeVideo } from "@/test";
import { formatMediaTime } from "./model/mediaTime";
import { PlayerBar, type TrimControls } from "./components/PlayerBar";
import { useVideoPlayer } from "./components/useVideoPlayer";

function Harness({ video, url = "asset://clip.webm", selected = true, trim }: { video: HTMLVideoElement; url?: string | null; selected?: boolean; trim?: TrimControls }) {
  const player = useVideoPlayer(video, url, { selected });
  return <PlayerBar player={player} isFullscreen={false} onToggleFullscreen={() => {}} trim={trim} frameGrab={{ onGrab: () => {} }} />;
}

function rectOf(element: Element, rect: { left?: number; top?: number; width?: number; height?: number }) {
  const { left = 0, top = 0, width = 0, height = 0 } = rect;
  element.getBoundingClientRect = () => ({ left, top, width, height, right: left + width, bottom: top + height, x: left, y: top, toJSON: () => ({}) });
}

const pointer = (type: string, init: PointerEventInit) =>
  new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, button: 0, ...init });

function drawBar(setup: Parameters<typeof fakeVideo>[0] = {}, props: { url?: string | null; selected?: boolean; trim?: TrimControls } = {}) {
  const video = fakeVideo(setup);
  const view = render(<Harness video={video} {...props} />);
  const part = (selector: string) => view.container.querySelector(selector) as HTMLElement;
  return { video, view, part, leftTime: () => part('[data-player-time="left"]').textContent };
}

afterEach(cleanup);

describe("media times", () => {
  it.each<[number | null | undefined, string]>([
    [75.4, "1:15"],
    [3605, "60:05"],
    [59.999, "0:59"],
    [0, "0:00"],
    [-4, "0:00"],
    [Number.NaN, "0:00"],
    [Number.POSITIVE_INFINITY, "0:00"],
    [undefined, "0:00"],
  ])("%s s is written %s", (seconds, written) => {
    expect(formatMediaTime(seconds)).toBe(written);
  });
});

describe("a seek drag on the progress bar", () => {
  it.each([
    ["playing", true, [true]],
    ["paused", false, []],
  ])("on a %s video pauses it while it runs and plays again only if it was playing", (_what, playing, resumed) => {
    const { video, part, leftTime } = drawBar({ playing, duration: 100 });
    const bar = part("[data-player-progress]");
    rectOf(bar, { left: 100, width: 200 });

    act(() => void bar.dispatchEvent(pointer("pointerdown", { clientX: 150 })));
    expect(video.paused).toBe(true);
    expect(video.currentTime).toBe(25);
    expect(leftTime()).toBe("0:25");

    act(() => void window.dispatchEvent(pointer("pointermove", { clientX: 900 })));
    expect(video.currentTime).toBe(100);
    act(() => void window.dispatchEvent(pointer("pointermove", { clientX: 40 })));
    expect(video.currentTime).toBe(0);
    expect(video.paused).toBe(true);

    act(() => void window.dispatchEvent(pointer("pointerup", { clientX: 40 })));
    expect(video.play.mock.calls.map(() => true)).toEqual(resumed);
    expect(video.paused).toBe(!playing);
  });

  it("ignores a bar of no width, and hands the press to the trim in trim mode", () => {
    const onBarPress = vi.fn();
    const trim: TrimControls = { mode: false, start: 5, end: 12, trimming: false, onToggle() {}, onBarPress, onSave() {} };
    const { video, view, part } = drawBar({ currentTime: 7 }, { trim });
    act(() => void part("[data-player-progress]").dispatchEvent(pointer("pointerdown", { clientX: 50 })));
    expect(video.currentTime).toBe(7);
    act(() => void window.dispatchEvent(pointer("pointerup", {})));

    view.rerender(<Harness video={video} trim={{ ...trim, mode: true }} />);
    const bar = part("[data-player-progress]");
    rectOf(bar, { width: 200 });
    act(() => void bar.dispatchEvent(pointer("pointerdown", { clientX: 50 })));
    expect(onBarPress).toHaveBeenCalledWith(expect.anything(), bar);
    expect(video.currentTime).toBe(7);
    expect(part('[data-player-time="left"]').textContent).toBe("0:05");
    expect(part('[data-player-time="right"]').textContent).toBe("0:12");
  });
});

describe("the volume control", () => {
  it("is set by a drag on its track and by the wheel, which stops at 1", () => {
    vi.useFakeTimers();
    try {
      const { video, part } = drawBar();
      const control = part(".player-bar__volume");
      fireEvent.wheel(control, { deltaY: 100 });
      expect(video.volume).toBe(1);

      fireEvent.mouseEnter(control);
      const track = part("[data-player-volume-track]");
      rectOf(track, { top: 100, height: 100 });
      act(() => void track.dispatchEvent(pointer("pointerdown", { clientY: 102 })));
      act(() => void window.dispatchEvent(pointer("pointerup", {})));
      expect(video.volume).toBeCloseTo(0.98);

      fireEvent.wheel(control, { deltaY: -100 });
      expect(video.volume).toBe(1);
      fireEvent.wheel(control, { deltaY: -100 });
      expect(video.volume).toBe(1);
      expect(part(".player-bar__volume-value").textContent).toBe("100");
      fireEvent.wheel(control, { deltaY: 100 });
      expect(video.volume).toBeCloseTo(0.95);
      expect(video.muted).toBe(false);

      fireEvent.mouseLeave(control);
      act(() => void vi.advanceTimersByTime(149));
      expect(part("[data-player-volume]")).not.toBeNull();
      act(() => void vi.advanceTimersByTime(1));
      expect(part("[data-player-volume]")).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it("shows 0 while muted and keeps the volume for the unmute", () => {
    const { video, part } = drawBar();
    fireEvent.click(part("[data-player-mute]"));
    fireEvent.mouseEnter(part(".player-bar__volume"));
    expect(video.muted).toBe(true);
    expect(part(".player-bar__volume-value").textContent).toBe("0");
    fireEvent.click(part("[data-player-mute]"));
    expect(video.muted).toBe(false);
    expect(video.volume).toBe(1);
  });
});

describe("playing and pausing", () => {
  it.each([
    ["a paused video plays", { currentTime: 30 }, false, 30],
    ["an ended one plays from 0", { ended: true, currentTime: 100 }, false, 0],
    ["a playing one pauses", { playing: true, currentTime: 30 }, true, 30],
  ])("%s", (_what, setup, wasPlaying, time) => {
    const { video, part } = drawBar(setup);
    fireEvent.click(part("[data-player-play]"));
    expect(video.paused).toBe(wasPlaying);
    expect(video.currentTime).toBe(time);
    expect(part("[data-player-play]").getAttribute("aria-label")).toBe(wasPlaying ? "播放" : "暂停");
  });

  it("shows it as not playing when the video refuses to play", async () => {
    const { part } = drawBar({ refusePlay: true });
    await act(async () => void fireEvent.click(part("[data-player-play]")));
    expect(part("[data-player-play]").getAttribute("aria-label")).toBe("播放");
  });

  const spaceTap = (target: EventTarget = document.body) => {
    target.dispatchEvent(new KeyboardEvent("keydown", { code: "Space", key: " ", bubbles: true }));
    target.dispatchEvent(new KeyboardEvent("keyup", { code: "Space", key: " ", bubbles: true }));
  };

  it.each([
    ["toggles a selected video with a URL", {}, true],
    ["leaves an unselected one", { selected: false }, false],
    ["leaves one without a URL", { url: null }, false],
  ])("a Space tap %s", (_what, props, toggles) => {
    const { video } = drawBar({}, props);
    act(() => spaceTap());
    expect(video.paused).toBe(!toggles);
  });
});
