import { manualClock } from "../testSupport";
import { createDetailScheduler, type CanvasSnapshot, type DetailNode } from "./detailScheduler";

const row = (count: number, x0 = 0, extra: Partial<DetailNode> = {}): DetailNode[] =>
  Array.from({ length: count }, (_, i) => ({ id: `n${i}`, x: x0 + (i % 10) * 60, y: Math.floor(i / 10) * 60, width: 50, height: 50, hidden: false, ...extra }));

const canvas = (nodes: DetailNode[], over: Partial<CanvasSnapshot> = {}): CanvasSnapshot => ({ paneWidth: 1000, paneHeight: 800, x: 0, y: 0, zoom: 1, nodes, ...over });

function setup() {
  const clock = manualClock();
  const scheduler = createDetailScheduler(clock);
  const withDetail = (nodes: DetailNode[]) => nodes.filter((node) => scheduler.hasDetail(node.id)).length;
  return { clock, scheduler, withDetail };
}

/** A scheduler attached to a one-node canvas and to a wheel the test turns. */
function attachedToWheel() {
  const { clock, scheduler } = setup();
  const wheel = new EventTarget();
  scheduler.attach({ read: () => canvas(row(1)), subscribe: () => () => {} }, wheel);
  return { clock, scheduler, wheel };
}

describe("node detail", () => {
  it("switches on 8 nodes per frame, 50 entering nodes within 7 frames", () => {
    const { clock, scheduler, withDetail } = setup();
    const nodes = row(50);
    scheduler.evaluate(canvas(nodes));
    const counts: number[] = [];
    for (let i = 0; i < 7; i++) {
      clock.frame();
      counts.push(withDetail(nodes));
    }
    expect(counts).toEqual([8, 16, 24, 32, 40, 48, 50]);
  });

  it("leaves at zoom 0.3 and comes back at 0.31 only once the zooming settled", () => {
    const { clock, scheduler, withDetail } = setup();
    const nodes = row(30);
    scheduler.evaluate(canvas(nodes, { zoom: 0.4 }));
    for (let i = 0; i < 4; i++) clock.frame();
    expect(withDetail(nodes)).toBe(30);

    scheduler.evaluate(canvas(nodes, { zoom: 0.3 }));
    expect(withDetail(nodes)).toBe(0); // the band alone turns every body plain at once
    for (let i = 0; i < 2; i++) clock.frame();
    scheduler.evaluate(canvas(nodes, { zoom: 0.31 }));
    for (let i = 0; i < 4; i++) clock.frame();
    expect(withDetail(nodes)).toBe(0);
    clock.advance(800);
    for (let i = 0; i < 4; i++) clock.frame();
    expect(withDetail(nodes)).toBe(30);
  });

  it("keeps detail 200 px outside the pane only for a node that had it, and never gives it to a hidden one", () => {
    const { clock, scheduler } = setup();
    const inside = { id: "a", x: 100, y: 100, width: 50, height: 50, hidden: false };
    const hidden = { ...inside, id: "h", hidden: true };
    scheduler.evaluate(canvas([inside, hidden]));
    clock.frame();
    expect([scheduler.hasDetail("a"), scheduler.hasDetail("h")]).toEqual([true, false]);

    const outside = { ...inside, x: 1200 }; // 200 px right of the pane's edge
    const newcomer = { ...outside, id: "b" };
    scheduler.evaluate(canvas([outside, newcomer, hidden]));
    clock.frame();
    expect([scheduler.hasDetail("a"), scheduler.hasDetail("b")]).toEqual([true, false]);
  });

  it("places group members by their absolute position", () => {
    const { clock, scheduler } = setup();
    // A member 50 px into a group that lies far to the right is off screen.
    scheduler.evaluate(canvas([{ id: "member", x: 5050, y: 50, width: 50, height: 50, hidden: false }]));
    clock.frame();
    expect(scheduler.hasDetail("member")).toBe(false);
  });

  it("tells a node's listeners when its detail flips, and forgets everything on reset", () => {
    const { clock, scheduler } = setup();
    const heard = vi.fn();
    scheduler.subscribe("n0", heard);
    scheduler.evaluate(canvas(row(1)));
    clock.frame();
    expect(heard).toHaveBeenCalledTimes(1);
    scheduler.reset();
    expect([scheduler.hasDetail("n0"), heard.mock.calls.length]).toEqual([false, 2]);
  });

  it("holds promotions back while the wheel turns", () => {
    const { clock, scheduler } = setup();
    const wheel = new EventTarget();
    const nodes = row(3);
    let snapshot = canvas([]);
    const listeners = new Set<() => void>();
    scheduler.attach({ read: () => snapshot, subscribe: (l) => (listeners.add(l), () => listeners.delete(l)) }, wheel);
    wheel.dispatchEvent(new Event("wheel"));
    snapshot = canvas(nodes);
    listeners.forEach((l) => l());
    for (let i = 0; i < 3; i++) clock.frame();
    expect(scheduler.hasDetail("n0")).toBe(false);
    clock.advance(800);
    clock.frame();
    expect(scheduler.hasDetail("n0")).toBe(true);
  });

  it("says when promotions are held back, and tells once the wheel has settled or on reset", () => {
    const { clock, scheduler, wheel } = attachedToWheel();
    const settled = vi.fn();
    scheduler.subscribeSettled(settled);
    expect(scheduler.promotionsHeld()).toBe(false);

    wheel.dispatchEvent(new Event("wheel"));
    clock.advance(200);
    wheel.dispatchEvent(new Event("wheel"));
    clock.advance(200);
    expect([scheduler.promotionsHeld(), settled.mock.calls.length]).toEqual([true, 0]);
    clock.advance(600);
    expect([scheduler.promotionsHeld(), settled.mock.calls.length]).toEqual([false, 1]);

    wheel.dispatchEvent(new Event("wheel"));
    scheduler.reset();
    expect([scheduler.promotionsHeld(), settled.mock.calls.length]).toEqual([false, 2]);
  });

  it("shows at once when nothing is held, else once at the settle, and not after stopping", () => {
    const { clock, scheduler, wheel } = attachedToWheel();
    const now = vi.fn();
    scheduler.whenSettled(now);
    expect(now).toHaveBeenCalledTimes(1);

    wheel.dispatchEvent(new Event("wheel"));
    const later = vi.fn();
    const stopped = vi.fn();
    scheduler.whenSettled(later);
    scheduler.whenSettled(stopped)();
    clock.advance(200);
    expect(later).not.toHaveBeenCalled();
    clock.advance(800);
    expect(later).toHaveBeenCalledTimes(1);
    wheel.dispatchEvent(new Event("wheel"));
    clock.advance(800);
    expect([later.mock.calls.length, stopped.mock.calls.length]).toEqual([1, 0]);
  });

  describe("the settle, when the page's timers run before the clock reaches the hold's end", () => {
    function wholeMillisecondTimers() {
      const clock = manualClock({ wholeMilliseconds: true });
      const scheduler = createDetailScheduler(clock);
      const wheel = new EventTarget();
      let snapshot = canvas(row(1), { zoom: 0.1 });
      scheduler.attach({ read: () => snapshot, subscribe: () => () => {} }, wheel);
      clock.frame(); // the first evaluation, zoomed far out as the canvas opens
      const evaluateAfter = (ms: number, over: Partial<CanvasSnapshot>) => {
        clock.advance(ms);
        snapshot = canvas(row(1), over);
        scheduler.evaluate(snapshot);
      };
      return { clock, scheduler, wheel, evaluateAfter };
    }

    it.each([
      // Evaluations 40.3 ms apart hold promotions 322.4 ms; the timer runs at 322.
      { name: "a zoom held back for a fractional delay", hold: ({ evaluateAfter }: ReturnType<typeof wholeMillisecondTimers>) => evaluateAfter(40.3, { zoom: 0.8 }) },
      {
        // A zoom after slow frames holds 800 ms; the wheel turned after quicker ones restarted the timer for 260.
        name: "a wheel turned during a longer hold",
        hold: ({ evaluateAfter, wheel }: ReturnType<typeof wholeMillisecondTimers>) => {
          evaluateAfter(100, { zoom: 0.8 });
          evaluateAfter(20, { zoom: 0.8, x: 10 });
          wheel.dispatchEvent(new Event("wheel"));
        },
      },
    ])("tells the settle only once the hold is over: $name", ({ hold }) => {
      const setup = wholeMillisecondTimers();
      const { clock, scheduler } = setup;
      const heldWhenTold: boolean[] = [];
      scheduler.subscribeSettled(() => heldWhenTold.push(scheduler.promotionsHeld()));
      hold(setup);
      expect(scheduler.promotionsHeld()).toBe(true);
      for (let i = 0; i < 1000 && scheduler.promotionsHeld(); i++) clock.advance(1);
      clock.advance(1);
      expect(heldWhenTold).toEqual([false]);
    });
  });
});
