// @vitest-environment happy-dom
import { isAltPressed, startAltTracker } from "./altTracker";

let stop: () => void;
const heard = vi.fn();

beforeEach(() => {
  stop = startAltTracker();
  window.addEventListener("keydown", heard);
  window.addEventListener("keyup", heard);
});
afterEach(() => {
  stop();
  window.removeEventListener("keydown", heard);
  window.removeEventListener("keyup", heard);
  heard.mockReset();
});

const key = (type: "keydown" | "keyup", key: string, init: KeyboardEventInit = {}) => {
  const event = new KeyboardEvent(type, { key, cancelable: true, bubbles: true, ...init });
  window.dispatchEvent(event);
  return event;
};

describe("the Alt tracker", () => {
  it.each(["Alt", "AltGraph"])("%s is pressed while held and never reaches the page or the window", (name) => {
    const down = key("keydown", name);
    expect(isAltPressed()).toBe(true);
    const up = key("keyup", name);
    expect(isAltPressed()).toBe(false);
    expect([down.defaultPrevented, up.defaultPrevented]).toEqual([true, true]);
    expect(heard).not.toHaveBeenCalled();
  });

  it("leaves a held Alt's repeats alone", () => {
    key("keydown", "Alt");
    const repeat = key("keydown", "Alt", { repeat: true });
    expect(repeat.defaultPrevented).toBe(false);
    expect(isAltPressed()).toBe(true);
  });

  it.each([
    ["another key", () => key("keydown", "a")],
    ["the window losing focus", () => window.dispatchEvent(new Event("blur"))],
  ])("%s clears it", (_what, clear) => {
    key("keydown", "Alt");
    clear();
    expect(isAltPressed()).toBe(false);
  });
});
