import { createIndexedSizes, createUniformSizes, setMeasuredSizes, type BlockSizes } from "./blockSizes";

/** The same questions answered by summing a plain list. */
function naive(sizes: number[]) {
  const offsetOf = (block: number) => sizes.slice(0, block).reduce((a, b) => a + b, 0);
  const blockAt = (offset: number) => {
    let block = 0;
    while (block < sizes.length - 1 && offsetOf(block + 1) <= offset) block++;
    return block;
  };
  return { offsetOf, blockAt, total: () => offsetOf(sizes.length) };
}

describe.each<[string, (n: number, sizes: number[]) => BlockSizes]>([
  ["indexed sizes", (n, sizes) => createIndexedSizes(n, (i) => sizes[i]!)],
  [
    "uniform sizes",
    (n, sizes) => {
      const list = createUniformSizes(n, 20);
      sizes.forEach((size, i) => list.setSize(i, size));
      return list;
    },
  ],
])("%s", (_name, make) => {
  it("agree with a plain sum through measurements", () => {
    const sizes = Array.from({ length: 37 }, (_, i) => (i % 5 === 0 ? 20 : 10 + ((i * 7) % 13)));
    const list = make(sizes.length, sizes);
    for (const [block, size] of [
      [0, 55],
      [36, 3],
      [17, 20],
      [17, 41],
    ] as const) {
      list.setSize(block, size);
      sizes[block] = size;
    }
    const expected = naive(sizes);
    expect(list.total()).toBe(expected.total());
    for (let block = 0; block <= sizes.length; block++) expect(list.offsetOf(block)).toBe(expected.offsetOf(block));
    for (let offset = 0; offset < expected.total() + 30; offset += 3) expect(list.blockAt(offset)).toBe(expected.blockAt(offset));
  });
});

it("keep a million blocks in typed arrays", () => {
  const list = createIndexedSizes(1_000_000, () => 24);
  list.setSize(999_999, 100);
  expect(list.total()).toBe(999_999 * 24 + 100);
  expect(list.blockAt(24 * 500_000 + 1)).toBe(500_000);
});

describe("measured sizes", () => {
  // Ten blocks of 20; the view's top at 110 lies 10 pixels into block 5.
  it.each<[string, [number, number][], number | null]>([
    ["blocks above the view move it by what they grew", [[1, 30], [3, 15], [5, 50]], 5],
    ["blocks in view and below leave it", [[5, 40], [9, 1]], 0],
    ["changes under half a pixel change nothing", [[2, 20.4], [6, 19.6]], null],
    ["a block at the top shrinking below the part scrolled past moves the top to its end", [[2, 30], [5, 4]], 10 - 6],
    ["a block at the top taking no room moves the top to its start", [[5, 0]], -10],
  ])("%s", (_name, measured, shift) => {
    const sizes = createUniformSizes(10, 20);
    expect(setMeasuredSizes(sizes, measured, 110)).toBe(shift);
  });
});
