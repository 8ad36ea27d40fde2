import { gridDotsShow, showsEdgeHighlight, styleZoom, zoomBand } from "./zoomBands";

describe("zoom bands", () => {
  it.each([
    [0.1, "far", 0.4, false, false],
    [0.109, "far", 0.4, false, false],
    [0.11, "far", 0.4, false, true],
    [0.3, "far", 0.4, false, true],
    [0.31, "mid", 0.4, true, true],
    [0.45, "mid", 0.45, true, true],
    [0.5, "mid", 0.5, true, true],
    [0.51, "near", 0.51, true, true],
    [2.5, "near", 2, true, true],
  ])("zoom %d: band %s, style zoom %d, highlights %s, grid dots %s", (zoom, band, scale, highlights, dots) => {
    expect([zoomBand(zoom), styleZoom(zoom), showsEdgeHighlight(zoom), gridDotsShow(zoom)]).toEqual([band, scale, highlights, dots]);
  });

  it.each([0, -1, NaN, Infinity])("an unusable zoom %d styles as 1", (zoom) => {
    expect(styleZoom(zoom)).toBe(1);
  });
});
