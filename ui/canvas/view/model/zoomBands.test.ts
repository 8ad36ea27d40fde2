import { showsEdgeHighlight, styleZoom, zoomBand } from "./zoomBands";

describe("zoom bands", () => {
  it.each([
    [0.1, "far", 0.4, false],
    [0.3, "far", 0.4, false],
    [0.31, "mid", 0.4, true],
    [0.45, "mid", 0.45, true],
    [0.5, "mid", 0.5, true],
    [0.51, "near", 0.51, true],
    [2.5, "near", 2, true],
  ])("zoom %d: band %s, style zoom %d, highlights %s", (zoom, band, scale, highlights) => {
    expect([zoomBand(zoom), styleZoom(zoom), showsEdgeHighlight(zoom)]).toEqual([band, scale, highlights]);
  });

  it.each([0, -1, NaN, Infinity])("an unusable zoom %d styles as 1", (zoom) => {
    expect(styleZoom(zoom)).toBe(1);
  });
});
