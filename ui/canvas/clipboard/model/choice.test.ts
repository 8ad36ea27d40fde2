import { node } from "../../testSupport";
import type { CanvasNode } from "../../model/types";
import { copyChoice, cutChoice } from "./choice";

const generating = { generating: true };

describe("the nodes a copy or a cut takes", () => {
  it.each<[string, CanvasNode[], string[], string[], string[]]>([
    [
      "selection order, without ids that are gone, untyped nodes or generating images",
      [node("a"), node("b", "image", generating), node("c", "video", generating), node("d", "")],
      ["c", "gone", "a", "b", "d", "a"],
      ["c", "a"],
      ["c", "a"],
    ],
    [
      "a selected group: copied alone, cut with its members",
      [node("g", "group"), node("m1", "text", {}, { parentId: "g" }), node("m2", "image", {}, { parentId: "g" }), node("x")],
      ["g"],
      ["g"],
      ["g", "m1", "m2"],
    ],
    [
      "a group holding a generating image: its members may be copied, nothing of it is cut",
      [node("g", "group"), node("busy", "image", generating, { parentId: "g" }), node("m", "text", {}, { parentId: "g" }), node("x")],
      ["g", "m", "x"],
      ["g", "m", "x"],
      ["x"],
    ],
    [
      "parents that form a cycle in a loaded file",
      [node("p", "group", {}, { parentId: "q" }), node("q", "group", {}, { parentId: "p" }), node("r", "text", {}, { parentId: "p" })],
      ["p"],
      ["p"],
      ["p", "q", "r"],
    ],
  ])("%s", (_case, nodes, selectionOrder, copied, cut) => {
    expect(copyChoice({ nodes, selectionOrder })).toEqual(copied);
    expect(cutChoice({ nodes, selectionOrder })).toEqual(cut);
  });
});
