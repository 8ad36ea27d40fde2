// @vitest-environment happy-dom
import { listenForOutsidePress } from "./outsidePress";

describe("listenForOutsidePress", () => {
  let dismiss: ReturnType<typeof vi.fn<(event: Event) => void>>;
  let stop: () => void;
  beforeEach(() => {
    document.body.innerHTML = `
      <div id="popup"><button id="inside">x</button></div>
      <div class="toast"><span id="ignored">t</span></div>
      <div id="elsewhere"></div>`;
    dismiss = vi.fn<(event: Event) => void>();
    stop = listenForOutsidePress(() => [document.getElementById("popup"), null], dismiss, ".toast");
  });
  afterEach(() => stop());

  const at = { clientX: 40, clientY: 30, bubbles: true };
  const pointerPress = (id: string, button = 0) =>
    document.getElementById(id)!.dispatchEvent(new PointerEvent("pointerdown", { ...at, button, pointerType: "mouse" }));
  const mousePress = (id: string, button = 0) => document.getElementById(id)!.dispatchEvent(new MouseEvent("mousedown", { ...at, button }));

  it("dismisses only for presses outside the elements and the ignored ones", () => {
    pointerPress("inside");
    mousePress("inside");
    pointerPress("ignored");
    mousePress("ignored");
    expect(dismiss).not.toHaveBeenCalled();
    pointerPress("elsewhere");
    mousePress("elsewhere");
    expect(dismiss).toHaveBeenCalledTimes(1);
    stop();
    pointerPress("elsewhere");
    expect(dismiss).toHaveBeenCalledTimes(1);
  });

  it("takes a mouse press that came without a pointer press as a press of its own", () => {
    // A right press, then a left one of which the engine (after the right click) sends only the mouse press.
    pointerPress("elsewhere", 2);
    mousePress("elsewhere", 2);
    mousePress("elsewhere", 0);
    expect(dismiss).toHaveBeenCalledTimes(2);
    mousePress("elsewhere", 0);
    expect(dismiss).toHaveBeenCalledTimes(3);
  });
});
