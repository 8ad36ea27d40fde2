import { edge, node } from "../../testSupport";
import type { NodeData } from "../../model/types";
import { buildPayload, payloadText, type ClipboardNode } from "./payload";
import { payloadWrite, type PayloadWrite } from "./writeTiers";
import type { NodeFile } from "./nodeFiles";

const IMG = "a".repeat(32);
const IMG2 = "b".repeat(32);
const VID = "c".repeat(32);
const TXT = "d".repeat(32);
const WF = "wf-1";

/** The source workflow's registers: a path and a stored name for the files they hold. */
const stored: Record<string, { path: string; name: string }> = {
  [IMG]: { path: `/data/canvases/${WF}/images/${IMG}.png`, name: "猫" },
  [VID]: { path: `/data/canvases/${WF}/videos/${VID}.mp4`, name: "片段" },
  [TXT]: { path: `/data/canvases/${WF}/scripts/${TXT}.txt`, name: "剧本" },
};
const source = { workflowId: WF, filePath: (file: NodeFile) => stored[file.md5]?.path ?? null };
const storedName = (_wf: string, file: NodeFile) => stored[file.md5]?.name ?? "";

describe("the payload of copied nodes", () => {
  const group = node("g", "group", { childIds: ["m"] }, { position: { x: 100, y: 100 }, width: 300, height: 200, style: { zIndex: -1, color: "red" } });
  const member = node("m", "image", { image: { md5: IMG, ext: "png" } }, { position: { x: 10, y: 20 }, parentId: "g", extent: "parent" });
  const free = node("f", "text", { content: "hi" }, { position: { x: 50, y: 300 } });
  const document = {
    nodes: [group, member, free],
    edges: [edge("m", "f", { sourceHandle: "out" }), edge("f", "g"), edge("f", "x")],
  };

  it("places nodes by absolute position from the top-left-most one and keeps only edges between them", () => {
    const payload = buildPayload(document, ["m", "f"], source);
    expect(payload.nodes.map((n) => [n.id, n.relX, n.relY, n.parentId])).toEqual([
      ["m", 60, 0, "g"],
      ["f", 0, 180, null],
    ]);
    expect(payload.edges.map((e) => e.id)).toEqual(["m->f"]);
  });

  it("writes its keys in a fixed order and leaves out those without value", () => {
    const text = payloadText(buildPayload(document, ["g", "m"], source));
    expect(text).toBe(
      JSON.stringify({
        version: 2,
        nodes: [
          { id: "g", type: "group", relX: 0, relY: 0, data: group.data, width: 300, height: 200, parentId: null, style: { zIndex: -1, color: "red" }, srcWf: WF },
          { id: "m", type: "image", relX: 10, relY: 20, data: member.data, parentId: "g", extent: "parent", srcPath: stored[IMG]!.path, srcWf: WF },
        ],
        edges: [],
      }),
    );
    const edges = JSON.parse(payloadText(buildPayload(document, ["m", "f"], source))).edges;
    expect(Object.entries(edges[0])).toEqual([
      ["id", "m->f"],
      ["source", "m"],
      ["target", "f"],
      ["sourceHandle", "out"],
      ["targetHandle", null],
      ["type", "animated"],
    ]);
  });

  it("names the srcPath of an image's main file only, and none for a file its register lacks", () => {
    const multi = node("i", "image", { images: [{ md5: IMG, ext: "png" }] });
    const unknown = node("u", "video", { video: { md5: IMG2, ext: "mp4" } });
    const payload = buildPayload({ nodes: [multi, unknown], edges: [] }, ["i", "u"], source);
    expect(payload.nodes.map((n) => "srcPath" in n && n.srcPath !== undefined)).toEqual([false, false]);
  });
});

function clip(type: string, data: NodeData, srcPath?: string): ClipboardNode {
  return { id: type, type, relX: 0, relY: 0, data, parentId: null, srcPath, srcWf: WF };
}

describe("the plain formats written beside the payload", () => {
  const blank: PayloadWrite = { json: "{}", imageFile: null, videoFile: null, audioFile: null, textFile: null, textValue: null, payloadOnly: false, files: [] };

  it.each<[string, ClipboardNode[], Partial<PayloadWrite>]>([
    ["an empty text node: the payload alone", [clip("text", { content: "  " })], { payloadOnly: true }],
    ["an image without any file: the payload alone", [clip("image", { image: null, images: [{ ext: "png" }] })], { payloadOnly: true }],
    ["an empty video node: the payload alone", [clip("video", { video: { ext: "mp4" } })], { payloadOnly: true }],
    ["a text's content as it stands", [clip("text", { content: " 你好\n" })], { textValue: " 你好\n" }],
    ["a stored script as a file named by the label", [clip("text", { label: " 第一幕 ", script: { md5: TXT, ext: "txt" } }, stored[TXT]!.path)], { textFile: { path: stored[TXT]!.path, name: "第一幕" } }],
    ["an image file named after its stored name when the label is blank", [clip("image", { label: " ", image: { md5: IMG, ext: "png" } }, stored[IMG]!.path)], { imageFile: { path: stored[IMG]!.path, name: "猫" } }],
    ["an image whose file has no entry: nothing beside the payload", [clip("image", { image: { md5: IMG2, ext: "png" } })], {}],
    ["an image with only listed files is not empty", [clip("image", { images: [{ md5: IMG2, ext: "png" }] })], {}],
    ["a group: nothing beside the payload", [clip("group", { childIds: [] })], {}],
    ["several nodes without files: the payload alone", [clip("group", {}), clip("text", { content: "x" })], { payloadOnly: true }],
  ])("%s", (_case, nodes, expected) => {
    expect(payloadWrite("{}", nodes, storedName)).toEqual({ ...blank, ...expected });
  });

  it("lists several nodes' files once each, and drops a name two files of one type share", () => {
    const img = stored[IMG]!.path;
    const nodes = [
      clip("image", { label: "同名", image: { md5: IMG, ext: "png" } }, img),
      clip("image", { label: "又一个", image: { md5: IMG, ext: "png" } }, img),
      clip("image", { label: "同名", image: { md5: IMG2, ext: "png" } }, "/data/other.png"),
      clip("video", { label: "同名", video: { md5: VID, ext: "mp4" } }, stored[VID]!.path),
      clip("audio", { label: "无文件", audio: null }),
      clip("text", { script: { md5: TXT, ext: "txt" } }, stored[TXT]!.path),
    ];
    expect(payloadWrite("{}", nodes, storedName)).toEqual({
      ...blank,
      files: [
        { path: img, name: null },
        { path: "/data/other.png", name: null },
        { path: stored[VID]!.path, name: "同名" },
        { path: stored[TXT]!.path, name: "剧本" },
      ],
    });
  });
});
