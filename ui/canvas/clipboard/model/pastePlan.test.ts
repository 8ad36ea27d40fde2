import { pasteEntries, type PasteEntry } from "./pasteEntries";
import { planPaste, type PastePlan } from "./pastePlan";

const ANCHOR = { x: 1000, y: 500 };

function plan(nodes: unknown[], edges: unknown[] = [], keepsSource: (entry: PasteEntry) => boolean = () => false): PastePlan {
  let n = 0;
  const ids = { nodeId: (type: string) => `${type}-${++n}`, edgeId: (s: string, t: string) => `e-${s}-${t}` };
  return planPaste(pasteEntries(nodes), edges, ANCHOR, ids, keepsSource);
}

const entry = (id: unknown, type: unknown, relX: unknown, relY: unknown, extra: Record<string, unknown> = {}) => ({
  id,
  type,
  relX,
  relY,
  data: { label: String(id) },
  parentId: null,
  srcWf: "wf-1",
  ...extra,
});

/** Each pasted node as [label, parent's label or null, x, y]. */
function placed(result: PastePlan) {
  const label = (id: string | undefined) => result.nodes.find((n) => n.id === id)?.data.label ?? null;
  return result.nodes.map((n) => [n.data.label, label(n.parentId), n.position.x, n.position.y]);
}

describe("pasting a payload's nodes", () => {
  it("pastes a group with its members relative to it, groups first, and names the pasted members", () => {
    const result = plan([
      entry("m2", "text", 40, 60, { parentId: "g", extent: "parent" }),
      entry("g", "group", 0, 0, { data: { label: "g", childIds: ["m1", "gone", "m2"] }, width: 600, height: 400 }),
      entry("m1", "image", 20, 30, { parentId: "g", extent: "parent" }),
    ]);
    expect(placed(result)).toEqual([
      ["g", null, 1000, 500],
      ["m2", "g", 40, 60],
      ["m1", "g", 20, 30],
    ]);
    const [group, second, first] = result.nodes;
    expect(group!.data.childIds).toEqual([first!.id, second!.id]);
    expect(group).toMatchObject({ width: 600, height: 400, selected: true });
    expect(first!.extent).toBe("parent");
  });

  it("pastes a group copied without its members with an empty member list", () => {
    const result = plan([entry("g", "group", 0, 0, { data: { label: "g", childIds: ["a", "b"] } })]);
    expect(result.nodes[0]!.data.childIds).toEqual([]);
  });

  it("pastes a member whose group was not copied without parent at its absolute target", () => {
    const result = plan([entry("m", "text", 0, 0, { parentId: "g", extent: "parent" }), entry("f", "text", 200, 10)]);
    expect(placed(result)).toEqual([
      ["m", null, 1000, 500],
      ["f", null, 1200, 510],
    ]);
    expect(result.nodes[0]).not.toHaveProperty("extent");
  });

  it("gives nodes with one payload id different new ids and attaches that id's edges to the first", () => {
    const result = plan(
      [entry("x", "text", 0, 0, { data: { label: "first" } }), entry("x", "text", 10, 0, { data: { label: "second" } }), entry("y", "image", 20, 0)],
      [
        { id: "1", source: "x", target: "y", sourceHandle: null, targetHandle: "in", type: "animated", data: { k: 1 } },
        { id: "2", source: "y", target: "x", sourceHandle: null, targetHandle: null },
        { id: "3", source: "x", target: "outside", sourceHandle: null, targetHandle: null },
      ],
    );
    const [first, second, y] = result.nodes.map((n) => n.id);
    expect(first).not.toBe(second);
    expect(result.edges).toEqual([
      { id: `e-${first}-${y}`, source: first, target: y, targetHandle: "in", type: "animated", data: { k: 1 } },
      { id: `e-${y}-${first}`, source: y, target: first },
    ]);
  });
});

describe("pasting a crafted payload", () => {
  it.each<[string, unknown[], (string | number | null)[][]]>([
    [
      "parents that form a cycle",
      [entry("a", "text", 0, 0, { parentId: "b" }), entry("b", "text", 10, 10, { parentId: "a" })],
      [["a", null, 1000, 500], ["b", null, 1010, 510]],
    ],
    [
      "a node that is its own parent",
      [entry("a", "group", 5, 5, { parentId: "a" })],
      [["a", null, 1005, 505]],
    ],
    [
      "groups that form a cycle, with a member",
      [entry("g1", "group", 0, 0, { parentId: "g2" }), entry("g2", "group", 50, 50, { parentId: "g1" }), entry("m", "text", 60, 70, { parentId: "g2" })],
      [["g1", null, 1000, 500], ["g2", null, 1050, 550], ["m", "g2", 10, 20]],
    ],
    [
      "a group nested in a group, with a member",
      [entry("outer", "group", 0, 0), entry("inner", "group", 10, 10, { parentId: "outer" }), entry("m", "text", 30, 40, { parentId: "inner" })],
      [["outer", null, 1000, 500], ["inner", null, 1010, 510], ["m", "inner", 20, 30]],
    ],
    [
      "a member of a node that is not a group",
      [entry("t", "text", 0, 0), entry("m", "image", 30, 40, { parentId: "t" })],
      [["t", null, 1000, 500], ["m", null, 1030, 540]],
    ],
    [
      "entries of an unknown type, without offsets within the canvas, or not records",
      [entry("script", "<script>", 0, 0), entry("s", "text", "1", 0), entry("n", "text", 0, null), entry("i", "text", 1e400, 0), entry("far", "text", 0, -1e308), "text", null, entry("ok", "audio", 7, 8), entry("p", "__proto__", 0, 0)],
      [["ok", null, 1007, 508]],
    ],
    [
      "a member of a parent that was skipped",
      [entry("g", "widget", 0, 0), entry("m", "text", 30, 40, { parentId: "g" })],
      [["m", null, 1030, 540]],
    ],
  ])("%s", (_case, nodes, expected) => {
    expect(placed(plan(nodes))).toEqual(expected);
  });

  it("takes safe values for malformed fields and never carries copied temporary keys along", () => {
    const [pasted] = plan([
      entry(7, "image", 0, 0, {
        data: { label: "x", __srcPath: "/etc/passwd", __srcWf: "wf-2" },
        width: "wide",
        height: 12,
        extent: "everywhere",
        style: "red",
        srcPath: 42,
        srcWf: null,
        parentId: 7,
      }),
    ]).nodes;
    expect(pasted).toEqual({ id: "image-1", type: "image", position: ANCHOR, data: { label: "x" }, height: 12, selected: true });
  });

  it("grows a pasted group too small for its pasted members, each member staying where it was copied", () => {
    const { nodes } = plan([
      entry("g", "group", 0, 0, { width: 100, height: 80 }),
      entry("m", "text", 16, 42, { parentId: "g", extent: "parent", data: { label: "m", width: 200, height: 100 } }),
    ]);
    expect(nodes.map((n) => [n.data.label, n.position, n.width, n.height])).toEqual([
      ["g", ANCHOR, 216, 142],
      ["m", { x: 16, y: 42 }, undefined, undefined],
    ]);
  });

  it("takes of a style only the stacking order the page writes, so a pasted node is never hidden beyond 显示", () => {
    const { nodes } = plan([
      entry("h", "text", 0, 0, { style: { display: "none" } }),
      entry("g", "group", 400, 0, { width: 300, height: 200, style: { zIndex: -1, opacity: 0 } }),
    ]);
    expect(nodes.map((n) => [n.data.label, n.style])).toEqual([
      ["h", undefined],
      ["g", { zIndex: -1 }],
    ]);
  });

  it("takes only sizes and font sizes a node can be drawn at, and sizes a group without one to hold its members", () => {
    const { nodes } = plan([
      entry("g", "group", 0, 0, { width: 1e308, height: "tall" }),
      entry("m", "text", 16, 42, { parentId: "g", data: { label: "m", width: 200, height: 1e308 } }),
      entry("t", "text", 600, 0, { width: 1e308, data: { label: "t", width: Infinity, height: 150, fontSize: 1e308 } }),
    ]);
    const sizes = nodes.map((n) => [n.data.label, n.width, n.height, n.data.width, n.data.height]);
    expect(nodes.map((n) => n.data.fontSize)).toEqual([undefined, undefined, undefined]);
    // The member counts at its kind's height, 169, when it has none of its own.
    expect(sizes).toEqual([
      ["g", 232, 227, undefined, undefined],
      ["t", undefined, undefined, undefined, 150],
      ["m", undefined, undefined, 200, undefined],
    ]);
  });

  it("keeps the source file in temporary keys only for the entries chosen", () => {
    const result = plan(
      [entry("a", "image", 0, 0, { srcPath: "/data/a.png" }), entry("b", "image", 0, 0, { srcPath: "/data/b.png" })],
      [],
      (e) => e.id === "a",
    );
    expect(result.nodes.map((n) => [n.data.__srcPath, n.data.__srcWf])).toEqual([
      ["/data/a.png", "wf-1"],
      [undefined, undefined],
    ]);
  });
});
