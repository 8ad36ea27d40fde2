// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { fakeVideo } from "@/test";
import { formatMediaTime } from "./model/mediaTime";
import { PlayerBar, type TrimControls } from "./components/PlayerBar";
import { useVideoPlayer } from "./components/useVideoPlayer";

interface HarnessProps {
  video: HTMLVideoElement;
  url?: string | null;
  selected?: () => boolean;
  trim?: TrimControls;
  variant?: "node" | "fullscreen";
  onGrab?: (position: string) => void;
  onUnplayable?: () => void;
  popupArea?: () => DOMRect | null;
}

function Harness({ video, url = "asset://clip.webm", selected = () => true, trim, variant, onGrab = () => {}, onUnplayable, popupArea }: HarnessProps) {
  const player = useVideoPlayer(video, url, { isSelected: selected, onUnplayable });
  return (
    <PlayerBar
      player={player}
      variant={variant}
      isFullscreen={false}
      onToggleFullscreen={() => {}}
      trim={trim}
      frameGrab={{ onGrab }}
      popupArea={popupArea}
    />
  );
}

function rectOf(element: Element, rect: { left?: number; top?: number; width?: number; height?: number }) {
  const { left = 0, top = 0, width = 0, height = 0 } = rect;
  element.getBoundingClientRect = () => ({ left, top, width, height, right: left + width, bottom: top + height, x: left, y: top, toJSON: () => ({}) });
}

const pointer = (type: string, init: PointerEventInit) =>
  new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, button: 0, ...init });

function drawBar(setup: Parameters<typeof fakeVideo>[0] = {}, props: Omit<HarnessProps, "video"> = {}) {
  const video = fakeVideo(setup);
  const view = render(<Harness video={video} {...props} />);
  const part = (selector: string) => view.container.querySelector(selector) as HTMLElement;
  return { video, view, part, leftTime: () => part('[data-player-time="left"]').textContent };
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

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

  it("counts every wheel notch, also several that come before the bar is drawn again", () => {
    const { video, part } = drawBar();
    const control = part(".player-bar__volume");
    fireEvent.mouseEnter(control);
    const notch = () => new WheelEvent("wheel", { bubbles: true, cancelable: true, deltaY: 100 });
    act(() => {
      for (let i = 0; i < 3; i++) control.dispatchEvent(notch());
    });
    expect(video.volume).toBeCloseTo(0.85);
    expect(part(".player-bar__volume-value").textContent).toBe("85");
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

  it("follows the element: a playing one counts as playing, metadata gives the duration, a new URL clears playing", () => {
    const { video, view, part } = drawBar({ playing: true, duration: Number.NaN });
    const label = () => part("[data-player-play]").getAttribute("aria-label");
    expect(label()).toBe("暂停");
    expect(part('[data-player-time="right"]').textContent).toBe("0:00");
    (video as { duration: number }).duration = 75.4;
    act(() => void video.dispatchEvent(new Event("loadedmetadata")));
    expect(part('[data-player-time="right"]').textContent).toBe("1:15");
    view.rerender(<Harness video={video} url="asset://other.webm" />);
    expect(label()).toBe("播放");
  });

  it("shows it as not playing when the video refuses to play", async () => {
    const { part } = drawBar({ refusePlay: true });
    await act(async () => void fireEvent.click(part("[data-player-play]")));
    expect(part("[data-player-play]").getAttribute("aria-label")).toBe("播放");
  });

  it.each<[string, string, number, boolean]>([
    ["says why a video that could not be loaded does not play", "asset://clip.webm", 0, true],
    ["plays on after an error of an earlier source", "asset://earlier.webm", 0, false],
    ["plays on after an error in a video that did load", "asset://clip.webm", 1, false],
  ])("%s", (_what, failedSource, readyState, unplayable) => {
    const onUnplayable = vi.fn();
    const { video, part } = drawBar({}, { onUnplayable });
    video.setAttribute("src", failedSource);
    Object.defineProperties(video, { error: { value: { code: 4 } }, readyState: { value: readyState } });
    act(() => void video.dispatchEvent(new Event("error")));
    fireEvent.click(part("[data-player-play]"));
    expect(onUnplayable).toHaveBeenCalledTimes(unplayable ? 1 : 0);
    expect(video.play).toHaveBeenCalledTimes(unplayable ? 0 : 1);
  });

  const spaceTap = (target: EventTarget = document.body) => {
    target.dispatchEvent(new KeyboardEvent("keydown", { code: "Space", key: " ", bubbles: true }));
    target.dispatchEvent(new KeyboardEvent("keyup", { code: "Space", key: " ", bubbles: true }));
  };

  it.each([
    ["toggles a selected video with a URL", {}, true],
    ["leaves an unselected one", { selected: () => false }, false],
    ["leaves one without a URL", { url: null }, false],
  ])("a Space tap %s", (_what, props, toggles) => {
    const { video } = drawBar({}, props);
    act(() => spaceTap());
    expect(video.paused).toBe(!toggles);
  });

  it("a Space tap toggles a video selected since the bar was last drawn", () => {
    let selected = false;
    const { video } = drawBar({}, { selected: () => selected });
    selected = true;
    act(() => spaceTap());
    expect(video.paused).toBe(false);
  });
});

describe("the node's tools on the bar", () => {
  const trim = (change: Partial<TrimControls>): TrimControls => ({
    mode: true,
    start: 5,
    end: 12,
    trimming: false,
    onToggle() {},
    onBarPress() {},
    onSave() {},
    ...change,
  });

  it.each<[string, Partial<TrimControls>, { toggle: boolean; save: string | null; saveEnabled?: boolean }]>([
    ["out of trim mode", { mode: false }, { toggle: true, save: null }],
    ["a range to save", {}, { toggle: true, save: "保存片段", saveEnabled: true }],
    ["an end not after the start", { end: 5 }, { toggle: true, save: "保存片段", saveEnabled: false }],
    ["a trim running", { trimming: true }, { toggle: false, save: "裁剪中…", saveEnabled: false }],
  ])("trim with %s", (_what, change, expected) => {
    const { part } = drawBar({}, { trim: trim(change) });
    const save = part("[data-player-save-segment]") as HTMLButtonElement | null;
    expect((part("[data-player-trim]") as HTMLButtonElement).disabled).toBe(!expected.toggle);
    expect(save?.textContent ?? null).toBe(expected.save);
    if (save) expect(save.disabled).toBe(!expected.saveEnabled);
  });

  it("offers the frame grabs on hover, and neither tool in the player window", () => {
    const onGrab = vi.fn();
    const { part, view, video } = drawBar({}, { onGrab, trim: trim({}) });
    expect(view.container.querySelector("[data-frame-grab]")).toBeNull();
    fireEvent.mouseEnter(part(".player-bar__grab"));
    expect([...view.container.querySelectorAll("[data-frame-grab]")].map((item) => item.textContent)).toEqual(["当前", "首帧", "尾帧"]);
    fireEvent.click(part('[data-frame-grab="last"]'));
    expect(onGrab).toHaveBeenCalledWith("last");

    view.rerender(<Harness video={video} variant="fullscreen" trim={trim({})} onGrab={onGrab} />);
    expect(part(".player-bar__grab")).toBeNull();
    expect(part("[data-player-trim]")).toBeNull();
    expect(part("[data-player-save-segment]")).toBeNull();
  });
});

describe("the bar's popups near the canvas's edges", () => {
  /** The controls stand at `controlTop` (26 px tall), the frame-grab menu is 84 px tall and the volume slider 117 px. */
  function layOut(controlTop: number) {
    const heights: [string, number][] = [
      ["player-bar__grab-menu", 84],
      ["player-bar__volume-slider", 117],
    ];
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const height = heights.find(([name]) => this.classList.contains(name))?.[1];
      return height === undefined ? new DOMRect(0, controlTop, 26, 26) : new DOMRect(0, controlTop - height, 50, height);
    });
  }

  // The canvas runs from 40 px down to 600 px unless a case says otherwise.
  it.each([
    ["above their controls where they fit", 300, 600, [false, false]],
    ["below their controls where the canvas's top edge cuts them", 60, 600, [true, true]],
    ["below only where the taller one is cut", 130, 600, [false, true]],
    ["above their controls where neither side has room", 60, 160, [false, false]],
  ])("open %s", (_where, controlTop, canvasBottom, below) => {
    layOut(controlTop);
    const { part } = drawBar({}, { popupArea: () => new DOMRect(0, 40, 800, canvasBottom - 40) });
    fireEvent.mouseEnter(part(".player-bar__grab"));
    fireEvent.mouseEnter(part(".player-bar__volume"));
    const opensBelow = (popup: string) => part(popup).classList.contains("player-bar__popup--below");
    expect([opensBelow(".player-bar__grab-menu"), opensBelow(".player-bar__volume-slider")]).toEqual(below);
  });
});
