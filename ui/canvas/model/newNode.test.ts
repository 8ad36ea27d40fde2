import { node } from "../testSupport";
import { buildNewNode } from "./newNode";

const uuid = () => "abcdef01-2345-6789-abcd-ef0123456789";

describe("a node the user creates", () => {
  const canvas = [
    node("t1", "text", { kind: "text" }),
    node("o1", "text", { kind: "outline" }),
    node("o2", "text", { kind: "outline" }),
    node("i1", "image"),
  ];

  it.each([
    ["text", undefined, { kind: "text", content: "", label: "Text 2" }],
    ["text", { kind: "outline" }, { kind: "outline", content: "", label: "大纲 3" }],
    ["text", { kind: "script" }, { kind: "script", content: "", label: "剧本" }],
    ["text", { kind: "poem" }, { kind: "text", content: "", label: "Text 2" }],
    ["text", { kind: "storyboard", label: "镜头表" }, { kind: "storyboard", content: "", label: "镜头表" }],
    [
      "image",
      undefined,
      { label: "Image 2", image: null, kind: "image", aspectRatio: "16:9", resolution: "2K", count: "1张" },
    ],
    ["video", { label: "  片头 " }, { label: "片头", video: null, ratio: "16:9", duration: "15" }],
    ["audio", { audio: { md5: "m", ext: "mp3" } }, { label: "Audio", audio: { md5: "m", ext: "mp3" } }],
  ])("%s with %j", (type, extra, data) => {
    const created = buildNewNode(type, { x: 3, y: 4 }, extra, canvas, uuid);
    expect(created).toEqual({ id: `${type}-abcdef0123456`, type, position: { x: 3, y: 4 }, data });
  });
});
