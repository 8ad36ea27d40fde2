// @vitest-environment happy-dom
import { listenForOutsidePress } from "./outsidePress";

describe("listenForOutsidePress", () => {
  it("dismisses only for presses outside the elements and the ignored ones", () => {
    document.body.innerHTML = `
      <div id="popup"><button id="inside">x</button></div>
      <div class="toast"><span id="ignored">t</span></div>
      <div id="elsewhere"></div>`;
    const dismiss = vi.fn();
    const stop = listenForOutsidePress(() => [document.getElementById("popup"), null], dismiss, ".toast");
    const press = (id: string) => document.getElementById(id)!.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));

    press("inside");
    press("ignored");
    expect(dismiss).not.toHaveBeenCalled();
    press("elsewhere");
    expect(dismiss).toHaveBeenCalledTimes(1);
    stop();
    press("elsewhere");
    expect(dismiss).toHaveBeenCalledTimes(1);
  });
});
