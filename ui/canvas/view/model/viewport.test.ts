import { parseSavedViewport } from "./viewport";

describe("a saved viewport", () => {
  it.each([
    [{ x: 10, y: -20, zoom: 1.5 }, { x: 10, y: -20, zoom: 1.5 }],
    [{ x: 0, y: 0, zoom: 0.01 }, { x: 0, y: 0, zoom: 0.1 }],
    [{ x: 0, y: 0, zoom: 12 }, { x: 0, y: 0, zoom: 8 }],
    [{ x: 1, y: 2, zoom: 0.5, extra: true }, { x: 1, y: 2, zoom: 0.5 }],
  ])("%j reads as %j", (stored, expected) => {
    expect(parseSavedViewport(stored)).toEqual(expected);
  });

  it.each([
    ["nothing", undefined],
    ["null", null],
    ["a number", 3],
    ["a zero zoom", { x: 0, y: 0, zoom: 0 }],
    ["a negative zoom", { x: 0, y: 0, zoom: -1 }],
    ["an infinite coordinate", { x: Infinity, y: 0, zoom: 1 }],
    ["a NaN zoom", { x: 0, y: 0, zoom: NaN }],
    ["a coordinate as text", { x: "5", y: 0, zoom: 1 }],
    ["a missing coordinate", { x: 5, zoom: 1 }],
  ])("%s counts as none saved", (_what, stored) => {
    expect(parseSavedViewport(stored)).toBeNull();
  });
});
