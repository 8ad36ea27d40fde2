import { followScroll, listTopAt, MAX_LIST_HEIGHT_PX, scrollTopFor, trackHeight, type ListView } from "./scrollMap";

const VIEW = 800;

describe("a list within the height limit", () => {
  it("scrolls as itself", () => {
    const total = 50_000;
    expect(trackHeight(total)).toBe(total);
    expect(listTopAt(12_345, total, VIEW)).toBe(12_345);
    expect(scrollTopFor(12_345, total, VIEW)).toBe(12_345);
    expect(followScroll({ listTop: 100, scrollTop: 100 }, 30_000, total, VIEW)).toEqual({ listTop: 30_000, scrollTop: 30_000 });
  });
});

describe.each([100_000_000, 1_000_000_000])("a list of %i pixels", (total) => {
  const track = trackHeight(total);
  const end = total - VIEW;

  it("scrolls an element within the limit, from the list's top to its end", () => {
    expect(track).toBe(MAX_LIST_HEIGHT_PX);
    expect(listTopAt(0, total, VIEW)).toBe(0);
    expect(listTopAt(track - VIEW, total, VIEW)).toBe(end);
    expect(scrollTopFor(end, total, VIEW)).toBe(track - VIEW);
  });

  it("lands a jump near the same share of the list, where the scroll position stays", () => {
    for (const share of [0.1, 0.25, 0.5, 0.9]) {
      const scrollTop = share * (track - VIEW);
      const listTop = listTopAt(scrollTop, total, VIEW);
      expect(Math.abs(listTop / end - share)).toBeLessThan(0.02);
      expect(scrollTopFor(listTop, total, VIEW)).toBeCloseTo(scrollTop, 6);
    }
  });

  it.each([
    ["down", 750],
    ["up", -750],
  ])("moves the list by each scroll %s all the way, the scroll position staying in range", (_way, by) => {
    let view: ListView = by > 0 ? { listTop: 0, scrollTop: 0 } : { listTop: end, scrollTop: track - VIEW };
    const goal = by > 0 ? end : 0;
    let moves = 0;
    let worstMove = 0;
    let outOfRange = 0;
    while (view.listTop !== goal) {
      const next = followScroll(view, Math.min(track - VIEW, Math.max(0, view.scrollTop + by)), total, VIEW);
      const expected = Math.abs(goal - view.listTop) < Math.abs(by) ? goal - view.listTop : by;
      worstMove = Math.max(worstMove, Math.abs(next.listTop - view.listTop - expected));
      if (next.scrollTop < 0 || next.scrollTop > track - VIEW) outOfRange++;
      view = next;
      moves++;
    }
    expect(worstMove).toBeLessThan(0.001);
    expect(outOfRange).toBe(0);
    expect(moves).toBe(Math.ceil(end / 750));
  });
});
