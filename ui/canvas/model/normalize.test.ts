import type { LoadRepairs } from "./loadRepairs";
import { normalizeDocument } from "./normalize";
import { edge, node } from "../testSupport";

describe("normalising a loaded document", () => {
  const at = (x: number, y: number) => ({ x, y });
  const freshNodeId = (type: string) => expect.stringMatching(new RegExp(`^${type}-[0-9a-f]{13}$`));
  const freshEdgeId = (source: string, target: string) => expect.stringMatching(new RegExp(`^e-${source}-${target}-[0-9a-f]{13}$`));

  it.each([
    {
      case: "a repeated node id: both stay, the later under a new id; edges keep to the first",
      document: {
        nodes: [node("a", "text", { content: "first" }), node("b"), node("a", "text", { content: "later" })],
        edges: [edge("a", "b")],
      },
      nodes: [{ id: "a", data: { content: "first" } }, { id: "b" }, { id: freshNodeId("text"), data: { content: "later" } }],
      edges: [{ id: "a->b", source: "a" }],
      repairs: { nodesRenamed: 1 },
    },
    {
      case: "entries that are no records are dropped; a record without an id gets one",
      document: { nodes: [null, 7, "a", ["a"], { type: "image", position: at(1, 2), data: { prompt: "p" } }, node("a")], edges: [] },
      nodes: [{ id: freshNodeId("image"), position: at(1, 2), data: { prompt: "p" } }, { id: "a" }],
      edges: [],
      repairs: { nodesDropped: 4, nodesRenamed: 1 },
    },
    {
      case: "edges without both ends among the nodes are dropped; a missing or repeated edge id is replaced",
      document: {
        nodes: [node("a"), node("b")],
        edges: [
          edge("a", "b"),
          edge("b", "ghost"),
          { source: 1, target: "b", id: "x" },
          null,
          edge("a", "b", { label: "again" }),
          { source: "b", target: "a", type: "animated" },
        ],
      },
      nodes: [{ id: "a" }, { id: "b" }],
      edges: [{ id: "a->b" }, { id: freshEdgeId("a", "b"), label: "again" }, { id: freshEdgeId("b", "a"), source: "b" }],
      repairs: { edgesDropped: 3, edgesRenamed: 2 },
    },
    {
      case: "a parent that is no group is dropped, the node staying where it was drawn",
      document: {
        nodes: [
          node("g", "group"),
          node("m", "text", {}, { parentId: "g", extent: "parent", position: at(10, 40) }),
          node("orphan", "text", {}, { parentId: "gone", extent: "parent", position: at(5, 5) }),
          node("t", "text", {}, { position: at(100, 100) }),
          node("inside", "text", {}, { parentId: "t", extent: "parent", position: at(10, 10) }),
          node("self", "text", {}, { parentId: "self", position: at(7, 7) }),
          { ...node("nothing"), parentId: null },
        ],
        edges: [],
      },
      nodes: [
        { id: "g" },
        { id: "m", parentId: "g", extent: "parent", position: at(10, 40) },
        { id: "orphan", position: at(5, 5) },
        { id: "t" },
        { id: "inside", position: at(110, 110) },
        { id: "self", position: at(7, 7) },
        { id: "nothing" },
      ],
      ungrouped: ["orphan", "inside", "self", "nothing"],
      edges: [],
      repairs: { nodesUngrouped: 3 },
    },
    {
      case: "positions and data that cannot be read",
      document: {
        nodes: [
          { id: "p", type: "text", position: "here", data: {} },
          { id: "d", type: "text", position: at(1, 1), data: [1, 2] },
          { id: "n", type: "text", position: at(1, 1), data: null },
          { id: "u", type: "text", position: at(1, 1) },
        ],
        edges: [],
      },
      nodes: [
        { id: "p", position: at(0, 0) },
        { id: "d", data: { label: "Text 2" } },
        { id: "n", data: { label: "Text 3" } },
        { id: "u", data: { label: "Text 4" } },
      ],
      edges: [],
      repairs: { nodesMoved: 1, nodeDataCleared: 1 },
    },
    {
      case: "labels, sizes and text kinds that are there but cannot be used get the defaults",
      document: {
        nodes: [
          { id: "l", type: "text", position: at(0, 0), data: { label: 123 } },
          { id: "w", type: "text", position: at(0, 0), data: { label: "宽", width: "wide", height: 0 } },
          { id: "h", type: "image", position: at(0, 0), data: { label: "负", width: 480, height: -5 } },
          { id: "k", type: "text", position: at(0, 0), data: { label: "诗", kind: "poem" } },
          { id: "i", type: "video", position: at(0, 0), data: { label: "无穷", width: Infinity } },
        ],
        edges: [],
      },
      nodes: [
        { id: "l", data: { label: "Text" } },
        { id: "w", data: { width: 437, height: 169 } },
        { id: "h", data: { width: 480, height: 270 } },
        { id: "k", data: { kind: "text" } },
        { id: "i", data: { width: 416, height: 234 } },
      ],
      edges: [],
      repairs: { labelsReplaced: 1, sizesReset: 3, textKindsReset: 1 },
    },
    {
      case: "positions beyond the canvas go to the origin; one at its edge stays",
      document: {
        nodes: [
          { id: "far", type: "text", position: at(1e308, 5), data: {} },
          { id: "up", type: "text", position: at(0, -Infinity), data: {} },
          { id: "edge", type: "text", position: at(-1e7, 1e7), data: {} },
        ],
        edges: [],
      },
      nodes: [{ id: "far", position: at(0, 0) }, { id: "up", position: at(0, 0) }, { id: "edge", position: at(-1e7, 1e7) }],
      edges: [],
      repairs: { positionsOutOfRange: 2 },
    },
    {
      case: "sizes larger than a canvas holds get the defaults, counted once a node; a size on the node is dropped",
      document: {
        nodes: [
          { id: "huge", type: "text", position: at(0, 0), data: { label: "大", width: 1e308, height: 1e308 } },
          { id: "big", type: "image", position: at(0, 0), data: { label: "长", width: 480, height: 4_800_000 }, width: 1e308 },
          { id: "odd", type: "sticker", position: at(0, 0), data: {}, width: "wide", height: 50 },
        ],
        edges: [],
      },
      nodes: [
        { id: "huge", data: { width: 437, height: 169 } },
        { id: "big", data: { width: 480, height: 4_800_000 } },
        { id: "odd", height: 50 },
      ],
      absent: [["big", "width"], ["odd", "width"]],
      edges: [],
      repairs: { sizesReset: 3 },
    },
    {
      case: "a text's font size outside the range its menu offers is dropped, so it is drawn at the default",
      document: {
        nodes: [
          { id: "huge", type: "text", position: at(0, 0), data: { label: "大", fontSize: 1e308 } },
          { id: "word", type: "text", position: at(0, 0), data: { label: "字", fontSize: "20" } },
          { id: "max", type: "text", position: at(0, 0), data: { label: "满", fontSize: 48 } },
          { id: "pic", type: "image", position: at(0, 0), data: { label: "图", fontSize: 1e308 } },
        ],
        edges: [],
      },
      nodes: [{ id: "huge" }, { id: "word" }, { id: "max", data: { fontSize: 48 } }, { id: "pic", data: { fontSize: 1e308 } }],
      absent: [["huge", "data.fontSize"], ["word", "data.fontSize"]],
      edges: [],
      repairs: { fontSizesReset: 2 },
    },
    {
      case: "a group without a size it can be drawn at is sized to hold its members",
      document: {
        nodes: [
          { id: "g", type: "group", position: at(0, 0), width: "wide", height: -5, data: { label: "Group 1" } },
          { id: "m", type: "image", parentId: "g", extent: "parent", position: at(16, 42), data: { label: "图", width: 480, height: 270 } },
          { id: "huge", type: "group", position: at(0, 0), width: 1e308, height: 300, data: {} },
          { id: "lean", type: "group", position: at(0, 0), data: { width: 200 } },
          { id: "bare", type: "group", position: at(0, 0), data: {} },
        ],
        edges: [],
      },
      nodes: [
        { id: "g", width: 512, height: 328 },
        { id: "m", position: at(16, 42) },
        { id: "huge", width: 120, height: 300 },
        { id: "lean", height: 60 },
        { id: "bare", width: 120, height: 60 },
      ],
      absent: [["lean", "width"]],
      edges: [],
      repairs: { groupsResized: 2 },
    },
    {
      case: "a group too small for its members grows to hold them where they were stored, one left of it too",
      document: {
        nodes: [
          { id: "g", type: "group", position: at(100, 100), width: 200, height: 100, data: { label: "Group 1" } },
          { id: "left", type: "image", parentId: "g", extent: "parent", position: at(-50, 42), data: { label: "左", width: 100, height: 100 } },
          { id: "right", type: "image", parentId: "g", extent: "parent", position: at(150, 42), data: { label: "右", width: 100, height: 100 } },
          { id: "fits", type: "group", position: at(0, 500), width: 200, height: 100, data: { label: "Group 2" } },
        ],
        edges: [],
      },
      nodes: [
        { id: "g", position: at(50, 100), width: 300, height: 142 },
        { id: "left", position: at(0, 42) },
        { id: "right", position: at(200, 42) },
        { id: "fits", width: 200, height: 100 },
      ],
      edges: [],
      repairs: { groupsGrown: 1 },
    },
    {
      case: "sizes only the view sets are not taken from a file",
      document: {
        nodes: [
          {
            id: "t",
            type: "text",
            position: at(0, 0),
            data: { label: "文" },
            measured: { width: 1e308, height: 1e308 },
            initialWidth: 1e308,
            style: { zIndex: 2, width: 1e308, height: "100%" },
          },
        ],
        edges: [],
      },
      nodes: [{ id: "t", style: { zIndex: 2 } }],
      absent: [["t", "measured"], ["t", "initialWidth"], ["t", "style.width"], ["t", "style.height"]],
      edges: [],
      repairs: { stylesTrimmed: 1 },
    },
    {
      case: "a style keeps only the stacking order the page writes, so no file hides a node beyond 显示",
      document: {
        nodes: [
          { id: "none", type: "text", position: at(0, 0), data: { label: "无" }, style: { display: "none" } },
          { id: "faint", type: "image", position: at(0, 0), data: { label: "淡" }, style: { zIndex: 5, opacity: 0, visibility: "hidden" } },
          { id: "text", type: "text", position: at(0, 0), data: { label: "串" }, style: "display: none" },
          { id: "odd", type: "text", position: at(0, 0), data: { label: "怪" }, style: { zIndex: "top" } },
          { id: "g", type: "group", position: at(0, 0), width: 200, height: 100, data: { label: "Group 1" }, style: { zIndex: -1 } },
        ],
        edges: [],
      },
      nodes: [{ id: "none" }, { id: "faint", style: { zIndex: 5 } }, { id: "text" }, { id: "odd" }, { id: "g", style: { zIndex: -1 } }],
      absent: [["none", "style"], ["faint", "style.opacity"], ["faint", "style.visibility"], ["text", "style"], ["odd", "style"]],
      edges: [],
      repairs: { stylesTrimmed: 4 },
    },
    {
      case: "a hide the canvas component keeps on the node becomes the page's own, which 显示 undoes",
      document: {
        nodes: [
          { id: "h", type: "text", position: at(0, 0), data: { label: "藏" }, hidden: true },
          { id: "both", type: "image", position: at(0, 0), data: { label: "双", hidden: true }, hidden: true },
          { id: "shown", type: "text", position: at(0, 0), data: { label: "显" }, hidden: false },
          { id: "odd", type: "sticker", position: at(0, 0), data: {}, hidden: true },
        ],
        edges: [],
      },
      nodes: [{ id: "h", data: { hidden: true } }, { id: "both", data: { hidden: true } }, { id: "shown" }, { id: "odd", data: { hidden: true } }],
      absent: [["h", "hidden"], ["both", "hidden"], ["shown", "hidden"], ["shown", "data.hidden"], ["odd", "hidden"]],
      edges: [],
      repairs: { hiddenNodesAdopted: 2 },
    },
    {
      case: "the component's flags, which would put a node beyond the page's commands, are not taken from a file",
      document: {
        nodes: [
          {
            id: "t",
            type: "text",
            position: at(0, 0),
            data: { label: "钉" },
            selectable: false,
            deletable: false,
            draggable: false,
            connectable: false,
            focusable: false,
            dragging: true,
            selected: true,
          },
        ],
        edges: [],
      },
      nodes: [{ id: "t", selected: true }],
      absent: ["selectable", "deletable", "draggable", "connectable", "focusable", "dragging"].map((flag) => ["t", flag]),
      edges: [],
      repairs: {},
    },
  ])("$case", ({ document, nodes, ungrouped = [], absent = [], edges, repairs }) => {
    const found: LoadRepairs = {};
    const result = normalizeDocument(document, found);
    expect(result.nodes).toMatchObject(nodes);
    for (const id of ungrouped) {
      const loaded = result.nodes.find((n) => n.id === id);
      expect(loaded).not.toHaveProperty("parentId");
      expect(loaded).not.toHaveProperty("extent");
    }
    for (const [id, key] of absent as [string, string][]) expect(result.nodes.find((n) => n.id === id)).not.toHaveProperty(key);
    expect(result.edges).toMatchObject(edges);
    expect(found).toEqual(repairs);
  });

  it("repairs nothing in a document it wrote itself", () => {
    const first: LoadRepairs = {};
    const once = normalizeDocument(
      { nodes: [node("a"), node("a"), { id: "p", position: 3 }, node("c", "text", {}, { parentId: "gone" })], edges: [edge("a", "x"), edge("a", "c")] },
      first,
    );
    const again: LoadRepairs = {};
    expect(normalizeDocument(JSON.parse(JSON.stringify(once)), again)).toEqual(once);
    expect(again).toEqual({});
  });

  it("labels unlabelled nodes by their place among nodes of the same type, labelled or not", () => {
    const { nodes } = normalizeDocument({
      nodes: [
        { id: "1", type: "image", position: { x: 0, y: 0 }, data: { label: "Cover" } },
        { id: "2", type: "image", position: { x: 0, y: 0 }, data: {} },
        { id: "3", type: "image", position: { x: 0, y: 0 }, data: { label: "   " } },
        { id: "4", type: "sticker", position: { x: 0, y: 0 }, data: {} },
        { id: "5", position: { x: 0, y: 0 }, data: {} },
        { id: "6", position: { x: 0, y: 0 } },
      ],
      edges: [],
    });
    expect(nodes.map((n) => n.data.label)).toEqual(["Cover", "Image 2", "Image 3", "sticker", "节点", "节点 2"]);
  });

  it("fills missing data sizes per type and repairs text kinds", () => {
    const { nodes } = normalizeDocument({
      nodes: [
        { id: "t", type: "text", position: { x: 0, y: 0 }, data: { kind: "poem", width: 500 } },
        { id: "i", type: "image", position: { x: 0, y: 0 }, data: { height: "tall" } },
        { id: "v", type: "video", position: { x: 0, y: 0 }, data: {} },
        { id: "a", type: "audio", position: { x: 0, y: 0 }, data: { kind: "whatever" } },
        { id: "g", type: "group", position: { x: 0, y: 0 }, data: {} },
      ],
      edges: [],
    });
    const pick = (i: number) => {
      const { width, height, kind } = nodes[i]!.data;
      return { width, height, kind };
    };
    expect(pick(0)).toEqual({ width: 500, height: 169, kind: "text" });
    expect(pick(1)).toEqual({ width: 480, height: 270, kind: undefined });
    expect(pick(2)).toEqual({ width: 416, height: 234, kind: undefined });
    expect(pick(3)).toEqual({ width: 240, height: 80, kind: "whatever" });
    expect(pick(4)).toEqual({ width: undefined, height: undefined, kind: undefined });
  });

  it("copies data instead of changing the loaded objects", () => {
    const data = { label: "" };
    const { nodes } = normalizeDocument({ nodes: [{ id: "x", type: "text", data }], edges: [] });
    expect(nodes[0]!.data).toMatchObject({ label: "Text" });
    expect(data).toEqual({ label: "" });
  });
});
