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

  it("gives a source held back by zooming once the zooming settles, though the wheel turned with quicker frames", () => {
    const clock = manualClock();
    const detail = createDetailScheduler(clock);
    const wheel = new EventTarget();
    const node = { id: "v", x: 0, y: 0, width: 400, height: 225, hidden: false };
    let canvas = { paneWidth: 1280, paneHeight: 800, x: 0, y: 0, zoom: 1, nodes: [node] };
    detail.attach({ read: () => canvas, subscribe: () => () => {} }, wheel);
    clock.frame();
    // A zoom after a slow frame holds promotions 800 ms; the wheel, turned after a quick one, 260.
    clock.advance(100);
    detail.evaluate((canvas = { ...canvas, zoom: 0.8 }));
    clock.advance(20);
    detail.evaluate((canvas = { ...canvas, x: 10 }));
    wheel.dispatchEvent(new Event("wheel"));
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
