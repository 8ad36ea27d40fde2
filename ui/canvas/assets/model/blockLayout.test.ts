import { blockLayout, cutIntoBlocks, DEFAULT_BLOCK_WIDTH } from "./blockLayout";
import { HoverExpansion } from "./hoverExpansion";

const rounded = (layout: ReturnType<typeof blockLayout>) => ({
  height: +layout.height.toFixed(2),
  tiles: layout.tiles.map((t) => [t.left, t.top, t.width, t.height].map((v) => +v.toFixed(2))),
});

describe("grid blocks", () => {
  it("cuts items into blocks of four", () => {
    expect(cutIntoBlocks([1, 2, 3, 4, 5, 6, 7, 8, 9]).map((b) => b.length)).toEqual([4, 4, 1]);
  });

  it("lays a block out in two columns of half-high tiles", () => {
    expect(rounded(blockLayout(3, DEFAULT_BLOCK_WIDTH, null))).toEqual({
      height: 168.5,
      tiles: [
        [0, 0, 158.5, 79.25],
        [168.5, 0, 158.5, 79.25],
        [0, 89.25, 158.5, 79.25],
      ],
    });
  });

  // With W 327 the block is 168.5 high; the expanded tile is 4/3 of that wide, the others
  // (327 - 10 - 224.67) wide, half as high, stacked 10 apart and centred.
  it.each([
    {
      why: "the third of four goes left and its column partner, the first, leads the right column",
      count: 4, hovered: 2,
      expected: { 2: [0, 0], 0: [234.67, 5], 1: [234.67, 61.17], 3: [234.67, 117.33] },
    },
    {
      why: "the first of four goes left and its partner, the third, ends the right column",
      count: 4, hovered: 0,
      expected: { 0: [0, 0], 1: [234.67, 5], 3: [234.67, 61.17], 2: [234.67, 117.33] },
    },
    {
      why: "the second of three goes right; without a partner the others keep their order",
      count: 3, hovered: 1,
      expected: { 1: [102.33, 0], 0: [0, 33.08], 2: [0, 89.25] },
    },
  ])("expands a hovered image: $why", ({ count, hovered, expected }) => {
    const { height, tiles } = rounded(blockLayout(count, DEFAULT_BLOCK_WIDTH, hovered));
    expect(height).toBe(168.5);
    for (const [index, [left, top]] of Object.entries(expected)) {
      const size = Number(index) === hovered ? [224.67, 168.5] : [92.33, 46.17];
      expect(tiles[Number(index)], `tile ${index}`).toEqual([left, top, ...size]);
    }
  });

  it.each([
    ["two tiles", 2, DEFAULT_BLOCK_WIDTH],
    ["one tile", 1, DEFAULT_BLOCK_WIDTH],
    ["a block too narrow for a 20 px column", 4, 100],
  ])("keeps the plain grid for %s", (_, count, width) => {
    expect(blockLayout(count, width, 0)).toEqual(blockLayout(count, width, null));
  });
});

describe("hover expansion", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function expansion() {
    const changes: (number | null)[] = [];
    return { hover: new HoverExpansion((e) => changes.push(e)), changes };
  }

  it("expands after 800 ms, moves at once to another tile, and collapses on leaving", () => {
    const { hover, changes } = expansion();
    hover.enterTile(2);
    vi.advanceTimersByTime(799);
    expect(changes).toEqual([]);
    vi.advanceTimersByTime(1);
    hover.leaveTile(2);
    hover.enterTile(3);
    hover.collapse();
    expect(changes).toEqual([2, 3, null]);
  });

  it("forgets a tile left before its time and a pending one when collapsed", () => {
    const { hover, changes } = expansion();
    hover.enterTile(0);
    vi.advanceTimersByTime(500);
    hover.leaveTile(0);
    hover.enterTile(1);
    vi.advanceTimersByTime(500);
    hover.collapse();
    vi.advanceTimersByTime(2000);
    expect(changes).toEqual([]);
  });
});
