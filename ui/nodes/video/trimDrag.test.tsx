// @vitest-environment happy-dom
import type { PointerEvent as ReactPointerEvent } from "react";
import { act, renderHook } from "@testing-library/react";
import { fakeVideo } from "../../test/fakeVideo";
import type { VideoPlayer } from "../player";

vi.mock("./wiring/videoTools", () => ({ saveTrimmedSegment: vi.fn() }));
const { useTrim } = await import("./components/useTrim");

// A 100 px bar at x 100 over a 50 s video: 2 px a second.
function bar(): HTMLElement {
  const element = document.createElement("div");
  element.getBoundingClientRect = () => ({ left: 100, width: 100, top: 0, height: 10, right: 200, bottom: 10, x: 100, y: 0, toJSON: () => ({}) });
  document.body.appendChild(element);
  return element;
}

function press(target: HTMLElement, clientX: number) {
  const nativeEvent = new PointerEvent("pointerdown", { clientX, button: 0, pointerId: 1 });
  return { button: 0, pointerId: 1, clientX, currentTarget: target, nativeEvent, preventDefault() {}, stopPropagation() {} } as unknown as ReactPointerEvent<HTMLElement>;
}

function setup(currentTime: number) {
  const video = fakeVideo({ duration: 50, currentTime, playing: true });
  const player = { state: { duration: 50, currentTime }, setShownTime: vi.fn() } as unknown as VideoPlayer;
  const hook = renderHook(() => useTrim("v", video, player));
  act(() => hook.result.current.onToggle());
  return { video, player, hook };
}

describe("trim thumbs on the bar", () => {
  it.each<[string, number, number, { start: number; end: number }, number | null]>([
    ["the end thumb follows the pointer", 199, 125, { start: 5, end: 12.5 }, null],
    ["the start thumb stops 0.1 s before the end", 111, 250, { start: 49.9, end: 50 }, null],
    ["a press away from the thumbs seeks", 150, 150, { start: 5, end: 50 }, 25],
  ])("%s", (_name, from, to, range, seekedTo) => {
    const { video, player, hook } = setup(5);
    const target = bar();
    act(() => hook.result.current.onBarPress(press(target, from), target));
    act(() => {
      window.dispatchEvent(new PointerEvent("pointermove", { clientX: to, pointerId: 1 }));
      window.dispatchEvent(new PointerEvent("pointerup", { clientX: to, pointerId: 1 }));
    });
    expect({ start: hook.result.current.start, end: hook.result.current.end }).toEqual({ start: expect.closeTo(range.start, 9), end: expect.closeTo(range.end, 9) });
    if (seekedTo === null) {
      expect(video.pause).toHaveBeenCalled();
    } else {
      expect(video.currentTime).toBe(seekedTo);
      expect(player.setShownTime).toHaveBeenCalledWith(seekedTo);
    }
  });
});
