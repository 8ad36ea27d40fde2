import { ALREADY_GROUPED_REFUSED, GROUP_NESTING_REFUSED, groupNodes, ungroupNodes } from "./groups";
import { node } from "../testSupport";
import type { CanvasNode } from "./types";

const at = (id: string, x: number, y: number, size = 40): CanvasNode =>
  node(id, "image", {}, { position: { x, y }, measured: { width: size, height: size }, selected: true });

describe("grouping", () => {
  it("pads small members to 80 and places the group with its title band", () => {
    const result = groupNodes([at("a", 0, 0), node("other"), at("b", 100, 0)], ["a", "b"], { id: "g1" });
    if (!result.ok) throw new Error("refused");
    const [group, ...rest] = result.nodes;
    expect(group).toMatchObject({
      id: "g1",
      type: "group",
      position: { x: -16, y: -42 },
      width: 212,
      height: 138,
      style: { zIndex: -1 },
      draggable: true,
      selectable: true,
      deletable: false,
      data: { label: "Group 1", childIds: ["a", "b"] },
    });
    expect(rest.map((n) => [n.id, n.parentId, n.extent, n.position, n.selected])).toEqual([
      ["a", "g1", "parent", { x: 16, y: 42 }, false],
      ["other", undefined, undefined, { x: 0, y: 0 }, undefined],
      ["b", "g1", "parent", { x: 116, y: 42 }, false],
    ]);
  });

  it.each([
    ["a group among the members", [at("a", 0, 0), node("g", "group")], GROUP_NESTING_REFUSED],
    ["a member that is already grouped", [at("a", 0, 0), node("m", "text", {}, { parentId: "g" })], ALREADY_GROUPED_REFUSED],
  ])("is refused with %s", (_case, nodes, message) => {
    expect(groupNodes(nodes, nodes.map((n) => n.id))).toEqual({ ok: false, error: message });
  });

  it("needs at least two members", () => {
    expect(groupNodes([at("a", 0, 0)], ["a"])).toEqual({ ok: false, error: null });
  });

  it("ungrouping gives members their absolute positions back and removes the group", () => {
    const grouped = groupNodes([at("a", 10, 20), at("b", 200, 20)], ["a", "b"], { id: "g" });
    if (!grouped.ok) throw new Error("refused");
    const result = ungroupNodes(grouped.nodes, "g")!;
    expect(result.map((n) => n.id)).toEqual(["a", "b"]);
    expect(result.map((n) => n.position)).toEqual([
      { x: 10, y: 20 },
      { x: 200, y: 20 },
    ]);
    expect(result.every((n) => !("parentId" in n) && !("extent" in n))).toBe(true);
  });

  it("ungrouping releases the nodes that stand inside the group, whatever its member list names", () => {
    const group = node("g", "group", { childIds: ["listed", "elsewhere"] }, { position: { x: 100, y: 100 } });
    const nodes = [
      group,
      node("listed", "text", {}, { parentId: "g", position: { x: 1, y: 1 } }),
      node("unlisted", "text", {}, { parentId: "g", position: { x: 2, y: 2 } }),
      node("elsewhere", "text", {}, { position: { x: 3, y: 3 } }),
    ];
    expect(ungroupNodes(nodes, "g")!.map((n) => [n.id, n.parentId, n.position])).toEqual([
      ["listed", undefined, { x: 101, y: 101 }],
      ["unlisted", undefined, { x: 102, y: 102 }],
      ["elsewhere", undefined, { x: 3, y: 3 }],
    ]);
  });

  it("leaves a locked group alone", () => {
    const locked = node("g", "group", { locked: true, childIds: ["a"] });
    expect(ungroupNodes([locked, node("a", "text", {}, { parentId: "g" })], "g")).toBeNull();
  });
});
