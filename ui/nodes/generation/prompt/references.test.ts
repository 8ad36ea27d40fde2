import { edge, node } from "@/canvas/testSupport";
import type { CanvasDocument } from "@/canvas";
import { referenceBlockReason, referenceLimits } from "./model/limits";
import { movedOrder, nodeReferences } from "./model/nodeReferences";
import { collectUpstream } from "./model/references";

const ids = (list: readonly { node: { id: string } }[]) => list.map((entry) => entry.node.id);

describe("collecting a node's upstream", () => {
  // g (image) -> t (text) -> n; a (image) -> n; v (video) -> n; n has a gone source "x"
  const nodes = [node("g", "image"), node("t", "text"), node("a", "image"), node("v", "video"), node("n", "image"), node("au", "audio")];
  const edges = [edge("t", "n"), edge("a", "n"), edge("g", "t"), edge("v", "n"), edge("x", "n"), edge("a", "n", { id: "again" }), edge("au", "v")];

  it.each([
    ["image panel, direct sources", false, "image", ["a"]],
    ["video panel, direct sources", false, "video", ["a", "v"]],
    ["image panel through every ancestor", true, "image", ["a", "g"]],
    ["video panel through every ancestor", true, "video", ["a", "v", "g", "au"]],
  ] as const)("%s", (_case, penetrate, panel, expected) => {
    expect(ids(collectUpstream(nodes, edges, "n", penetrate, panel))).toEqual(expected);
  });

  it("gives direct sources their edge and ancestors none", () => {
    const found = collectUpstream(nodes, edges, "n", true, "image");
    expect(found.map((entry) => entry.edgeId)).toEqual(["a->n", null]);
  });

  it("walks a cycle once and never lists the node itself", () => {
    const cycle = [node("p", "image"), node("q", "image")];
    expect(ids(collectUpstream(cycle, [edge("p", "q"), edge("q", "p")], "q", true, "image"))).toEqual(["p"]);
  });
});

function imageDocument(count: number, extra: Record<string, unknown> = {}): CanvasDocument {
  const sources = Array.from({ length: count }, (_, i) => node(`i${i + 1}`, "image", { label: ` 图 ${i + 1} ` }));
  return { nodes: [...sources, node("n", "image", extra)], edges: sources.map((source) => edge(source.id, "n")) };
}

describe("a node's references", () => {
  it("labels images by position on the image panel and per kind on the video panel", () => {
    const document: CanvasDocument = {
      nodes: [node("a", "image"), node("v", "video"), node("b", "image"), node("s", "audio"), node("n", "video")],
      edges: [edge("a", "n"), edge("v", "n"), edge("b", "n"), edge("s", "n")],
    };
    expect(nodeReferences(document, "n", "video").map((r) => r.label)).toEqual(["图片1", "视频1", "图片2", "音频1"]);
    expect(nodeReferences(document, "n", "image").map((r) => r.label)).toEqual(["图片1", "图片2"]);
  });

  it("puts mediaOrder first, then the rest in collection order, ignoring ids no longer upstream", () => {
    const references = nodeReferences(imageDocument(4, { mediaOrder: ["i3", "gone", "i1", "i3"] }), "n", "image");
    expect(references.map((r) => [r.id, r.label])).toEqual([
      ["i3", "图片1"],
      ["i1", "图片2"],
      ["i2", "图片3"],
      ["i4", "图片4"],
    ]);
  });

  it("renumbers the labels once a chip is moved", () => {
    const document = imageDocument(3);
    const order = movedOrder(["i1", "i2", "i3"], "i3", 0);
    expect(order).toEqual(["i3", "i1", "i2"]);
    document.nodes[3]!.data.mediaOrder = order;
    expect(nodeReferences(document, "n", "image")[0]).toMatchObject({ id: "i3", label: "图片1" });
  });

  it("carries the trimmed title and the stored file", () => {
    const document = imageDocument(1);
    document.nodes[0]!.data.image = { md5: "m", ext: "png" };
    expect(nodeReferences(document, "n", "image")[0]).toMatchObject({ title: "图 1", media: { md5: "m", ext: "png" } });
  });

  it("marks references past the image limit and blocks generation for them", () => {
    const references = nodeReferences(imageDocument(3), "n", "image", { images: 2 });
    expect(references.map((r) => r.overLimit)).toEqual([false, false, true]);
    expect(referenceBlockReason("image", references)).toBe("参考图超出该模型上限，请移除红框图片");
    expect(referenceBlockReason("image", references.slice(0, 2))).toBeNull();
  });

  it("counts video panel limits per kind", () => {
    const document: CanvasDocument = {
      nodes: [node("a", "image"), node("v1", "video"), node("b", "image"), node("v2", "video"), node("n", "video")],
      edges: [edge("a", "n"), edge("v1", "n"), edge("b", "n"), edge("v2", "n")],
    };
    const over = nodeReferences(document, "n", "video", { images: 1, videos: 2 }).filter((r) => r.overLimit);
    expect(over.map((r) => r.id)).toEqual(["b"]);
  });
});

describe("reference limits", () => {
  const schema = (maxItems: Record<string, number>) => JSON.stringify(Object.entries(maxItems).map(([key, max]) => ({ key, array: true, maxItems: max })));

  it.each([
    ["no source", {}, {}],
    ["the schema alone", { schema: schema({ images: 2 }) }, { images: 2 }],
    ["the custom maximum alone", { custom: { maxImages: 3 } }, { images: 3 }],
    ["the smaller of both", { schema: schema({ images: 5 }), custom: { maxImages: 3 } }, { images: 3 }],
    ["an unreadable schema", { schema: "{not json", custom: null }, {}],
  ])("image panel: %s", (_case, sources, expected) => {
    expect(referenceLimits("image", sources)).toEqual(expected);
  });

  it("takes each kind's limit on the video panel and only images on the image panel", () => {
    const sources = { schema: schema({ images: 4, videos: 1, audios: 2 }), custom: { maxAudios: 1 } };
    expect(referenceLimits("video", sources)).toEqual({ images: 4, videos: 1, audios: 1 });
    expect(referenceLimits("image", sources)).toEqual({ images: 4 });
  });
});
