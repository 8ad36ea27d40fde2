// @vitest-environment happy-dom
import { compareCandidates } from "./store/comparePair";
import { forgetReadingPrefs, nudgeReadingFontSize, setReadingAlign } from "./wiring/readingPrefs";
import { useReadingPrefs } from "./wiring/readingPrefs";
import { renderHook } from "@testing-library/react";
import type { CanvasNode } from "@/canvas";

const node = (id: string, type: string, selected = true): CanvasNode => ({ id, type, position: { x: 0, y: 0 }, data: {}, selected });
const prefs = () => renderHook(() => useReadingPrefs()).result.current;

describe("reading preferences", () => {
  beforeEach(() => {
    localStorage.clear();
    forgetReadingPrefs();
  });

  it.each<[string, Record<string, string>, { fontSize: number; align: string }]>([
    ["nothing stored", {}, { fontSize: 15, align: "left" }],
    ["only the legacy size", { "aiparvel.fullscreenPreviewFontSize": "22" }, { fontSize: 22, align: "left" }],
    ["3.6 and justify", { "parvel2.fullscreenPreviewFontSize": "3.6", "parvel2.fullscreenPreviewAlign": "justify" }, { fontSize: 4, align: "left" }],
    ["no number", { "parvel2.fullscreenPreviewFontSize": "big" }, { fontSize: 15, align: "left" }],
  ])("read %s", (_name, stored, expected) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    expect(prefs()).toEqual(expected);
  });

  it("stop at 60 and write nothing when the size stays", () => {
    localStorage.setItem("parvel2.fullscreenPreviewFontSize", "59");
    nudgeReadingFontSize(1);
    expect(localStorage.getItem("parvel2.fullscreenPreviewFontSize")).toBe("60");
    localStorage.setItem("parvel2.fullscreenPreviewFontSize", "marker");
    nudgeReadingFontSize(1);
    expect(prefs().fontSize).toBe(60);
    expect(localStorage.getItem("parvel2.fullscreenPreviewFontSize")).toBe("marker");
    setReadingAlign("center");
    expect(localStorage.getItem("parvel2.fullscreenPreviewAlign")).toBe("center");
  });
});

describe("the compared pair", () => {
  it.each<[string, CanvasNode[], string[], [string, string] | null]>([
    ["two text nodes, in selection order", [node("a", "text"), node("b", "text")], ["b", "a"], ["b", "a"]],
    ["three nodes", [node("a", "text"), node("b", "text"), node("c", "text")], ["a", "b", "c"], null],
    ["a text and an image", [node("a", "text"), node("b", "image")], ["a", "b"], null],
    ["one selected", [node("a", "text"), node("b", "text", false)], ["a"], null],
  ])("%s", (_name, nodes, order, pair) => {
    expect(compareCandidates(nodes, order)).toEqual(pair);
  });
});
