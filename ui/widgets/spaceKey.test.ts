// @vitest-environment happy-dom
import { createSpaceKeyService } from "./spaceKey";

let now = 0;
let service: ReturnType<typeof createSpaceKeyService>;

beforeEach(() => {
  now = 0;
  service = createSpaceKeyService(window, () => now);
});
afterEach(() => {
  service.dispose();
  document.body.innerHTML = "";
});

/** Presses Space on the target for `heldMs`, running `meanwhile` while it is down. */
function press(target: EventTarget, heldMs: number, meanwhile: () => void = () => {}) {
  const down = new KeyboardEvent("keydown", { key: " ", code: "Space", bubbles: true, cancelable: true });
  target.dispatchEvent(down);
  meanwhile();
  now += heldMs;
  target.dispatchEvent(new KeyboardEvent("keyup", { key: " ", code: "Space", bubbles: true }));
  return down;
}

function element(html: string): HTMLElement {
  document.body.innerHTML = html;
  return document.querySelector("[data-target]") as HTMLElement;
}

describe("the Space key service", () => {
  it("holds while pressed outside text fields and taps on a short press", () => {
    const tap = vi.fn(() => true);
    const later = vi.fn(() => true);
    const held: boolean[] = [];
    service.onTap(tap);
    service.onTap(later);
    service.watchHeld((value) => held.push(value));
    const down = press(element("<div data-target></div>"), 100);
    expect(down.defaultPrevented).toBe(true);
    expect(held).toEqual([true, false]);
    expect(tap).toHaveBeenCalledTimes(1);
    expect(later).not.toHaveBeenCalled();
  });

  it.each([
    ["held 250 ms or longer", 250, () => {}, () => {}],
    ["used to pan the canvas", 50, () => {}, () => service.noteCanvasUse()],
    ["claimed when it started", 50, () => service.onPressClaim(() => true), () => {}],
  ])("is no tap when %s", (_what, heldMs, before, meanwhile) => {
    const tap = vi.fn(() => true);
    service.onTap(tap);
    before();
    press(element("<div data-target></div>"), heldMs, meanwhile);
    expect(tap).not.toHaveBeenCalled();
  });

  it.each([
    ["a text field", "<textarea data-target></textarea>"],
    ["a content-editable element", '<div contenteditable="true"><span data-target></span></div>'],
    ["a dialog", '<div role="DIALOG"><span data-target></span></div>'],
    ["a button", "<button data-target></button>"],
  ])("leaves a press in %s alone", (_where, html) => {
    const tap = vi.fn(() => true);
    service.onTap(tap);
    const down = press(element(html), 50);
    expect([down.defaultPrevented, service.isHeld(), tap.mock.calls.length]).toEqual([false, false, 0]);
  });

  it("takes the key from a text field whose editor claims it, and skips a failing handler", () => {
    service.onEditableTarget(() => {
      throw new Error("broken");
    });
    service.onEditableTarget(() => true);
    const target = element("<input data-target>");
    target.dispatchEvent(new KeyboardEvent("keydown", { key: " ", code: "Space", bubbles: true, cancelable: true }));
    expect(service.isHeld()).toBe(true);
  });

  it("ignores repeats, and resets on losing focus", () => {
    const claim = vi.fn(() => false);
    service.onPressClaim(claim);
    const target = element("<div data-target></div>");
    target.dispatchEvent(new KeyboardEvent("keydown", { key: " ", code: "Space", bubbles: true }));
    target.dispatchEvent(new KeyboardEvent("keydown", { key: " ", code: "Space", bubbles: true, repeat: true }));
    expect(claim).toHaveBeenCalledTimes(1);
    window.dispatchEvent(new Event("blur"));
    expect(service.isHeld()).toBe(false);
  });
});

describe("the Space key service on the page's own clock", () => {
  /** A key event the window took at `takenAt`, whenever the page gets to it. */
  const keyAt = (type: string, takenAt: number) => {
    const event = new KeyboardEvent(type, { key: " ", code: "Space", bubbles: true, cancelable: true });
    Object.defineProperty(event, "timeStamp", { value: takenAt });
    return event;
  };

  // A page busy between the press and the release gets to both at once (a quick tap) or to the
  // release long after (a hold): the time the keys were taken decides, not when they were handled.
  it.each([
    ["a tap the page got to late", 1_000, 1_100, 1],
    ["a hold the page got to at once", 1_000, 1_400, 0],
  ])("tells %s by when its keys were taken", (_what, downAt, upAt, taps) => {
    const own = createSpaceKeyService();
    const tap = vi.fn(() => true);
    own.onTap(tap);
    const target = element("<div data-target></div>");
    target.dispatchEvent(keyAt("keydown", downAt));
    target.dispatchEvent(keyAt("keyup", upAt));
    own.dispose();
    expect(tap).toHaveBeenCalledTimes(taps);
  });
});
