// @vitest-environment happy-dom
import { pointerDragHandler, type PointerDragHandlers } from "./pointerDrag";

function pointer(type: string, init: PointerEventInit = {}): PointerEvent {
  return new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, clientX: 5, clientY: 6, ...init });
}

function setUp(options = {}, start: PointerDragHandlers["start"] = () => true) {
  const element = document.createElement("button");
  document.body.appendChild(element);
  const log: string[] = [];
  const onPointerDown = pointerDragHandler(
    {
      start,
      move: (event) => log.push(`move ${event.clientX}`),
      end: (event, cancelled) => log.push(`end ${event ? event.type : "none"}${cancelled ? " cancelled" : ""}`),
    },
    options,
  );
  element.addEventListener("pointerdown", (event) => onPointerDown(event));
  const press = (init: PointerEventInit = {}) => {
    const event = pointer("pointerdown", init);
    element.dispatchEvent(event);
    return event;
  };
  return { element, log, press };
}

afterEach(() => {
  document.body.innerHTML = "";
});

describe("the pointer drag helper", () => {
  it("passes moves on and ends once on release; a press during the drag is ignored", () => {
    const { element, log, press } = setUp();
    const first = press();
    expect(first.defaultPrevented).toBe(true);
    press();
    window.dispatchEvent(pointer("pointermove", { clientX: 40 }));
    element.dispatchEvent(pointer("pointerup"));
    window.dispatchEvent(pointer("pointermove", { clientX: 50 }));
    expect(log).toEqual(["move 40", "end pointerup"]);
  });

  it.each([
    ["pointer cancel", (element: HTMLElement) => element.dispatchEvent(pointer("pointercancel")), "end pointercancel cancelled"],
    ["the window losing focus", () => window.dispatchEvent(new Event("blur")), "end none cancelled"],
    [
      "the element going away",
      (element: HTMLElement) => {
        element.remove();
        window.dispatchEvent(pointer("pointermove"));
      },
      "end pointermove cancelled",
    ],
  ])("ends as cancelled on %s", (_what, happen, ending) => {
    const { element, log, press } = setUp();
    press();
    happen(element);
    expect(log).toEqual([ending]);
  });

  it.each([
    ["another than the primary button", () => setUp(), { button: 2 }],
    ["a start handler that refuses", () => setUp({}, () => false), {}],
  ])("ignores a press with %s", (_what, make, init) => {
    const { element, log, press } = make();
    const event = press(init);
    element.dispatchEvent(pointer("pointerup"));
    expect([event.defaultPrevented, log]).toEqual([false, []]);
  });

  it("with cancel-on-secondary-button, ends as cancelled on a secondary press and swallows the next context menu", () => {
    const { log, press } = setUp({ cancelOnSecondaryButton: true });
    press();
    window.dispatchEvent(pointer("pointermove", { buttons: 3 }));
    const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    document.body.dispatchEvent(menu);
    const later = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    document.body.dispatchEvent(later);
    expect([log, menu.defaultPrevented, later.defaultPrevented]).toEqual([["end pointermove cancelled"], true, false]);
  });
});
