import { FakeCanvasFiles, FakeMediaCommands, edge, node } from "../testSupport";
import { loadRepairsMessage } from "../model/loadRepairs";
import { createCanvasStore } from "../store/canvasStore";
import { createMediaRegisters } from "./mediaRegisters";
import { prepareWorkflow, readStoredDocument, showWorkflow } from "./workflowLoading";

describe("loading a workflow", () => {
  const entry = { md5: "aa", ext: "png", path: "/p/aa.png", name: "aa.png", size: 1, refs: [], createdAt: 1 };

  it("opens the canvas file before reading the manifests, then shows the stored document", async () => {
    const files = new FakeCanvasFiles();
    const registers = createMediaRegisters({ files, commands: new FakeMediaCommands() });
    const data = { nodes: [node("a", "image", { label: "" })], edges: [] };
    const loadCanvasFile = async (workflowId: string) => {
      files.open(workflowId, { data, "image-manifest": [entry] });
      return data;
    };
    const store = createCanvasStore();
    const stored = await prepareWorkflow("wf", loadCanvasFile, registers);
    await showWorkflow(store, registers, "wf", readStoredDocument(stored).document);
    expect(registers.image.getPath("wf", "aa")).toBe("/p/aa.png");
    expect(store.getState()).toMatchObject({ workflowId: "wf", nodes: [{ id: "a", data: { label: "Image" } }] });
  });
});

describe("reading a canvas file's data", () => {
  const a = node("a");
  const b = node("b");

  it.each([
    { case: "no data: a new canvas", data: undefined, nodes: [], edges: [], told: null },
    { case: "both lists", data: { nodes: [a, b], edges: [edge("a", "b")] }, nodes: ["a", "b"], edges: ["a->b"], told: null },
    { case: "nodes without edges", data: { nodes: [a, b] }, nodes: ["a", "b"], edges: [], told: "已修复画布文件：缺少连线列表" },
    {
      case: "edges without nodes",
      data: { edges: [edge("a", "b")] },
      nodes: [],
      edges: [],
      told: "已修复画布文件：缺少节点列表；丢弃 1 条无效连线",
    },
    {
      case: "lists of another type",
      data: { nodes: { a }, edges: "a->b" },
      nodes: [],
      edges: [],
      told: "已修复画布文件：节点列表无法识别，已按空列表打开；连线列表无法识别，已按空列表打开",
    },
    { case: "nodes and a list of another type", data: { nodes: [a], edges: {} }, nodes: ["a"], edges: [], told: "已修复画布文件：连线列表无法识别，已按空列表打开" },
    { case: "data that is no record", data: [a], nodes: [], edges: [], told: "已修复画布文件：画布数据无法识别，已按空画布打开" },
    {
      case: "a label that is no text and a height below zero",
      data: { nodes: [{ id: "c", type: "text", position: { x: 0, y: 0 }, data: { label: 123, height: -5 } }], edges: [] },
      nodes: ["c"],
      edges: [],
      told: "已修复画布文件：1 个节点的标题无法识别，已换成默认标题；1 个节点的尺寸无效，已恢复默认尺寸",
    },
    {
      case: "a place and sizes beyond what a canvas holds",
      data: {
        nodes: [
          { id: "g", type: "group", position: { x: 1e308, y: 0 }, width: 1e308, height: 200, data: {} },
          { id: "t", type: "text", position: { x: 0, y: 0 }, data: { width: 1e308 } },
        ],
        edges: [],
      },
      nodes: ["g", "t"],
      edges: [],
      told: "已修复画布文件：1 个节点的位置超出画布范围，已移到原点；1 个节点的尺寸无效，已恢复默认尺寸；1 个分组的尺寸无效，已按其中的节点重新计算",
    },
    {
      case: "a style that hides a node",
      data: { nodes: [{ ...a, style: { display: "none" } }, { ...b, style: { zIndex: -1 } }], edges: [] },
      nodes: ["a", "b"],
      edges: [],
      told: "已修复画布文件：1 个节点的样式含本程序不用的内容（可能让节点无法显示），已去掉",
    },
  ])("$case", ({ data, nodes, edges, told }) => {
    const { document, repairs } = readStoredDocument(data);
    expect(document.nodes.map((n) => n.id)).toEqual(nodes);
    expect(document.edges.map((e) => e.id)).toEqual(edges);
    expect(Object.keys(repairs).length > 0 ? loadRepairsMessage(repairs) : null).toBe(told);
  });
});
