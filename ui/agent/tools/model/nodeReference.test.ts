import type { CanvasNode } from "@/canvas";
import { nodeReference } from "./nodeReference";

describe("a node reference", () => {
  it.each([
    [{ type: "text", data: { label: " 开场 ", title: "t", kind: "outline" } }, { type: "text", label: "开场", kind: "outline" }],
    [{ type: "image", data: { label: "  ", title: " 标题 ", name: "n" } }, { type: "image", label: "标题" }],
    [{ type: "video", data: { label: 3, title: "", name: "片段" } }, { type: "video", label: "片段" }],
    [{ type: "", data: { kind: "" } }, { type: "unknown", label: "n1" }],
    [{ type: "audio", data: { kind: 4 } }, { type: "audio", label: "n1" }],
  ])("of %j", (shape, reference) => {
    const node = { id: "n1", position: { x: 0, y: 0 }, ...shape } as CanvasNode;
    expect(nodeReference(node)).toEqual({ id: "n1", ...reference });
  });

  it("writes its keys in the order the agent reads them", () => {
    const node = { id: "n1", type: "text", position: { x: 0, y: 0 }, data: { kind: "script", label: "剧本" } } as CanvasNode;
    expect(Object.keys(nodeReference(node))).toEqual(["type", "id", "label", "kind"]);
  });
});
