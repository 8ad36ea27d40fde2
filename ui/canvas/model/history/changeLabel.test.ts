import { edge, node } from "../../testSupport";
import type { CanvasDocument } from "../types";
import { describeChange } from "./changeLabel";

const img = node("i", "image", { label: "Image 2" });
const txt = node("t", "text", { label: "  " });
const before: CanvasDocument = { nodes: [img, txt], edges: [edge("t", "i")] };

describe("change labels", () => {
  it.each<[string, CanvasDocument, string]>([
    ["one added node", { ...before, nodes: [img, txt, node("v", "video", { label: "Clip" })] }, "添加 video「Clip」"],
    ["two added nodes", { ...before, nodes: [img, txt, node("x"), node("y")] }, "添加 2 个节点"],
    ["a removed node with a blank label", { ...before, nodes: [img] }, "删除 text「text」"],
    ["an added edge", { ...before, edges: [...before.edges, edge("i", "t")] }, "添加 1 条连线"],
    ["a removed edge", { nodes: before.nodes, edges: [] }, "删除 1 条连线"],
    ["a move", { ...before, nodes: [{ ...img, position: { x: 5, y: 0 } }, txt] }, "移动 image「Image 2」"],
    [
      "a move together with an edit",
      { ...before, nodes: [{ ...img, position: { x: 5, y: 0 } }, { ...txt, data: { ...txt.data, content: "x" } }] },
      "移动 image「Image 2」",
    ],
    ["an edit of data", { ...before, nodes: [img, { ...txt, data: { ...txt.data, content: "x" } }] }, "编辑 text「text」"],
    ["an edit of style", { ...before, nodes: [{ ...img, style: { zIndex: 3 } }, txt] }, "编辑 image「Image 2」"],
    ["a new order only", { ...before, nodes: [txt, img] }, "无变化"],
    ["a node swapped for another", { ...before, nodes: [img, node("v", "video", { label: "Clip" })] }, "添加 video「Clip」"],
    ["a generation flag only", { ...before, nodes: [{ ...img, data: { ...img.data, generating: true } }, txt] }, "无变化"],
  ])("names %s", (_case, after, expected) => {
    expect(describeChange(before, after)).toBe(expected);
  });

  it("describes a node without type or label generically", () => {
    const untyped = { ...txt, type: "" };
    expect(describeChange({ nodes: [untyped], edges: [] }, { nodes: [], edges: [] })).toBe("删除 ?「节点」");
  });
});
