import type { ManifestEntry } from "./manifest";
import { node } from "../testSupport";
import { computeWorkflowStats, pickCover, previewRects } from "./workflowStats";

describe("preview rectangles", () => {
  it("places members relative to their group and sizes nodes from their own, measured or default size", () => {
    const rects = previewRects([
      node("g", "group", {}, { position: { x: 100, y: 50 }, width: 400, height: 300 }),
      node("m", "image", {}, { position: { x: 10, y: 20 }, parentId: "g", measured: { width: 480, height: 298 } }),
      node("loose", "", {}, { position: { x: -5, y: -5 } }),
    ]);
    expect(rects).toEqual([
      { x: 110, y: 70, w: 480, h: 298, t: "image" },
      { x: 100, y: 50, w: 400, h: 300, t: "group" },
      { x: -5, y: -5, w: 200, h: 100, t: "text" },
    ]);
  });

  it("keeps the 60 largest", () => {
    const nodes = Array.from({ length: 70 }, (_, i) => node(`n${i}`, "text", {}, { width: i + 1, height: 1 }));
    const rects = previewRects(nodes);
    expect(rects).toHaveLength(60);
    expect(rects[0]!.w).toBe(70);
    expect(rects.at(-1)!.w).toBe(11);
  });

  it("survives a parent loop", () => {
    const rects = previewRects([
      node("a", "text", {}, { parentId: "b", position: { x: 1, y: 1 } }),
      node("b", "text", {}, { parentId: "a", position: { x: 2, y: 2 } }),
    ]);
    expect(rects).toHaveLength(2);
  });
});

describe("statistics and cover", () => {
  it("counts nodes, edges and manifest sizes", () => {
    const stats = computeWorkflowStats([node("a")], [], 3, 2, 1);
    expect(stats).toMatchObject({ nodes: 1, edges: 0, images: 3, videos: 2, audios: 1, cv: 1 });
    expect(stats.preview).toHaveLength(1);
  });

  const entry = (md5: string): ManifestEntry => ({ md5, ext: "png", path: `/p/${md5}`, name: `${md5}.png`, size: 1, refs: [], createdAt: 0 });
  const manifests: Record<string, Record<string, ManifestEntry>> = {
    image: { first: entry("first"), main: entry("main") },
    video: { clip: entry("clip") },
  };
  const lookup = (kind: "image" | "video", md5: string) => manifests[kind]![md5] ?? null;

  it.each([
    ["the first listed image of a multi-image node", [node("i", "image", { image: { md5: "main" }, images: [{ md5: "first" }, { md5: "main" }] })], "first", "image"],
    ["an image node's main image", [node("i", "image", { image: { md5: "main" } })], "main", "image"],
    ["a video after an image that is missing from the manifest", [node("i", "image", { image: { md5: "gone" } }), node("t", "text"), node("v", "video", { video: { md5: "clip" } })], "clip", "video"],
  ])("is %s", (_case, nodes, md5, kind) => {
    expect(pickCover(nodes, lookup)).toEqual({ path: `/p/${md5}`, md5, ext: "png", name: `${md5}.png`, kind });
  });

  it("is absent when no media node has a stored file", () => {
    expect(pickCover([node("i", "image", { image: null }), node("a", "audio", { audio: { md5: "main" } })], lookup)).toBeUndefined();
  });
});
