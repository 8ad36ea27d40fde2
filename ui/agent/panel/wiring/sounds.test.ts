// @vitest-environment happy-dom
import { playSound } from "./sounds";

describe("the panel's sound cues", () => {
  it("let go of their file once played, or once refused", async () => {
    const played: HTMLMediaElement[] = [];
    const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(function (this: HTMLMediaElement) {
      played.push(this);
      return played.length === 1 ? Promise.resolve() : Promise.reject(new DOMException("refused", "NotAllowedError"));
    });
    const load = vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});

    playSound("done");
    playSound("done");
    await vi.waitFor(() => expect(played[1]!.hasAttribute("src")).toBe(false));
    // The one that plays keeps its file until it ends.
    expect(played[0]!.hasAttribute("src")).toBe(true);
    played[0]!.dispatchEvent(new Event("ended"));
    expect(played[0]!.hasAttribute("src")).toBe(false);
    expect(load).toHaveBeenCalledTimes(2);
    play.mockRestore();
    load.mockRestore();
  });
});
