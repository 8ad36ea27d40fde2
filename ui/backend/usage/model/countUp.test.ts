import { countUpValue } from "./countUp";

describe("the balance's count", () => {
  it.each([
    [100, 200, 0, 100],
    [100, 200, 0.5, 188],
    [100, 200, 1, 200],
    [200, 100, 0.25, 142],
    [100, 200, 1.4, 200],
  ])("from %d to %d at %d shows %d", (from, to, t, shown) => {
    expect(countUpValue(from, to, t)).toBe(shown);
  });
});
