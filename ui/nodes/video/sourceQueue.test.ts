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
});
