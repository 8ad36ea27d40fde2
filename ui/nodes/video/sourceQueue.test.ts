import { createDetailScheduler } from "../detail";
import { manualClock } from "../detail/testSupport";
import { createSourceQueue } from "./model/sourceQueue";

function setup() {
  let frames: (() => void)[] = [];
  let held = false;
  const settled = new Set<() => void>();
  const queue = createSourceQueue({
    requestFrame: (callback) => frames.push(callback),
    held: () => held,
    onSettled: (listener) => (settled.add(listener), () => settled.delete(listener)),
  });
  const ran: string[] = [];
  const add = (name: string) => queue.add(() => ran.push(name));
  const frame = () => {
    const due = frames;
    frames = [];
    due.forEach((run) => run());
  };
  const hold = (on: boolean) => {
    held = on;
    if (!on) [...settled].forEach((listener) => listener());
  };
  return { add, frame, hold, ran };
}

describe("the queue of video elements taking their source", () => {
  it("takes one per frame, in order, leaving out a cancelled one", () => {
    const { add, frame, ran } = setup();
    add("a");
    const cancelB = add("b");
    add("c");
    cancelB();
    frame();
    expect(ran).toEqual(["a"]);
    frame();
    frame();
    expect(ran).toEqual(["a", "c"]);
  });

  it("takes none while the wheel turns, also when it starts again between turns, and goes on once it settles", () => {
    const { add, frame, hold, ran } = setup();
    hold(true);
    add("a");
    add("b");
    frame();
    expect(ran).toEqual([]);
    hold(false);
    frame();
    expect(ran).toEqual(["a"]);
    hold(true);
    frame();
    frame();
    expect(ran).toEqual(["a"]);
    hold(false);
    frame();
    expect(ran).toEqual(["a", "b"]);
  });

  it("gives the source held back by the canvas opening's zoom once the zoom settles, though the page's timer runs early", () => {
    const clock = manualClock({ wholeMilliseconds: true });
    const detail = createDetailScheduler(clock);
    const node = { id: "v", x: 0, y: 0, width: 400, height: 225, hidden: false };
    const canvas = { paneWidth: 1280, paneHeight: 800, x: 0, y: 0, zoom: 0.1, nodes: [node] };
    detail.evaluate(canvas);
    // The fitted zoom comes 40.3 ms later and holds promotions 322.4 ms; the timer runs at 322.
    clock.advance(40.3);
    detail.evaluate({ ...canvas, zoom: 0.8 });
    const queue = createSourceQueue({ requestFrame: clock.requestFrame, held: detail.promotionsHeld, onSettled: detail.subscribeSettled });
    const attach = vi.fn();
    queue.add(attach);
    for (let i = 0; i < 100 && attach.mock.calls.length === 0; i++) {
      clock.advance(10);
      clock.frame();
    }
    expect(attach).toHaveBeenCalledTimes(1);
  });
});
