import { ALREADY_GROUPED_REFUSED, GROUP_NESTING_REFUSED } from "../model/groups";
import { edge, node } from "../testSupport";
import type { Size } from "../model/sizes";
import type { CanvasNode, XY } from "../model/types";
import { groupSelectedNodes, ungroupGroup } from "./grouping";
import { box, layoutFixture } from "./testSupport";

describe("grouping the selection", () => {
  const twoNodes = () => [box("a", 100, 100, 200, 100), node("other"), box("b", 300, 150, 200, 100)];

  it("wraps the nodes in a group first in the list, members relative to it and drawn where they were", () => {
    const fixture = layoutFixture(twoNodes());
    fixture.store.getState().applyNodeChanges([{ type: "select", id: "a", selected: true }]);
    const drawnBefore = fixture.drawn();
    const id = groupSelectedNodes(fixture.context)!;

    const [group, ...rest] = fixture.store.getState().nodes;
    expect(id).toMatch(/^group-[0-9a-f]{13}$/);
    expect(group).toMatchObject({ id, position: { x: 84, y: 58 }, width: 432, height: 208 });
    expect(group!.data).toMatchObject({ label: "Group 1", childIds: ["a", "b"] });
    expect(rest.map((n) => [n.id, n.parentId, n.position, n.selected ?? false])).toEqual([
      ["a", id, { x: 16, y: 42 }, false],
      ["other", undefined, { x: 0, y: 0 }, false],
      ["b", id, { x: 216, y: 92 }, false],
    ]);
    expect(fixture.drawn()).toMatchObject(drawnBefore);
    expect(fixture.store.getState().selectionOrder).toEqual([]);
    expect(fixture.steps()).toBe(1);
    // Left to the autosave.
    expect(fixture.saves()).toBe(0);

    fixture.store.getState().undo();
    expect(fixture.store.getState().nodes.map((n) => n.id)).toEqual(["a", "other", "b"]);
    expect(fixture.stored()).toEqual({ a: { x: 100, y: 100 }, other: { x: 0, y: 0 }, b: { x: 300, y: 150 } });
  });

  const group = (id: string, selected: boolean) => node(id, "group", {}, { width: 300, height: 200, selected });
  const member = (id: string, parentId: string, selected: boolean) => box(id, 16, 42, 100, 100, { parentId, selected });

  it.each<[string, CanvasNode[], string]>([
    ["a group", [group("g", true), member("m", "g", false), box("free", 500, 0)], GROUP_NESTING_REFUSED],
    ["a grouped node", [group("g", false), member("m", "g", true), box("free", 500, 0)], ALREADY_GROUPED_REFUSED],
    [
      "a grouped node before a group",
      [group("g1", false), member("m", "g1", true), group("g2", true), box("free", 500, 0)],
      ALREADY_GROUPED_REFUSED,
    ],
  ])("refuses a selection holding %s and changes nothing", (_name, nodes, message) => {
    const fixture = layoutFixture(nodes);
    const before = fixture.store.getState().nodes;
    expect(groupSelectedNodes(fixture.context)).toBeNull();
    expect(fixture.notices).toEqual([{ kind: "error", message }]);
    expect(fixture.store.getState().nodes).toBe(before);
  });

  it("does nothing, silently, with one node selected", () => {
    const fixture = layoutFixture([box("a", 0, 0), box("b", 300, 0, 100, 100, { selected: false })]);
    expect(groupSelectedNodes(fixture.context)).toBeNull();
    expect(fixture.notices).toEqual([]);
    expect(fixture.steps()).toBe(0);
  });

  // Each member with the size it is drawn at: the group must hold it where it is stored.
  it.each<[string, CanvasNode[], Size, Record<string, XY & Size>]>([
    [
      "two 300 x 150 text nodes, by their data sizes",
      [
        node("a", "text", { width: 300, height: 150 }, { position: { x: 100, y: 100 }, selected: true }),
        node("b", "text", { width: 300, height: 150 }, { position: { x: 500, y: 250 }, selected: true }),
      ],
      { width: 732, height: 358 },
      { a: { x: 16, y: 42, width: 300, height: 150 }, b: { x: 416, y: 192, width: 300, height: 150 } },
    ],
    [
      "a new video and a new audio node, at their kinds' sizes",
      [node("v", "video", {}, { position: { x: 0, y: 0 }, selected: true }), node("s", "audio", {}, { position: { x: 500, y: 0 }, selected: true })],
      { width: 772, height: 292 },
      { v: { x: 16, y: 42, width: 416, height: 234 }, s: { x: 516, y: 42, width: 240, height: 80 } },
    ],
  ])("encloses %s", (_name, made, size, members) => {
    const fixture = layoutFixture([], [], made);
    groupSelectedNodes(fixture.context);
    expect(fixture.store.getState().nodes[0]).toMatchObject(size);
    for (const [id, member] of Object.entries(members)) {
      expect(fixture.stored()[id]).toEqual({ x: member.x, y: member.y });
      expect(member.x + member.width).toBeLessThanOrEqual(size.width);
      expect(member.y + member.height).toBeLessThanOrEqual(size.height);
    }
  });

  it("numbers the group after the groups on the canvas", () => {
    const fixture = layoutFixture([group("g", false), box("a", 0, 0), box("b", 300, 0)]);
    groupSelectedNodes(fixture.context);
    expect(fixture.store.getState().nodes[0]!.data.label).toBe("Group 2");
  });
});

describe("ungrouping", () => {
  const grouped = (locked = false) => [
    node("g", "group", { locked, childIds: ["m", "gone"] }, { position: { x: 84, y: 58 }, width: 432, height: 208 }),
    box("m", 16, 42, 200, 100, { parentId: "g", extent: "parent" }),
    box("free", 600, 0),
  ];

  it("puts members back where they are drawn and removes the group with its edges, as one step", () => {
    const fixture = layoutFixture(grouped(), [edge("g", "free"), edge("m", "free")]);
    expect(ungroupGroup("g", fixture.context)).toBe(true);
    const nodes = fixture.store.getState().nodes;
    expect(nodes.map((n) => n.id)).toEqual(["m", "free"]);
    expect(nodes[0]).not.toHaveProperty("parentId");
    expect(nodes[0]).not.toHaveProperty("extent");
    expect(fixture.stored()).toEqual({ m: { x: 100, y: 100 }, free: { x: 600, y: 0 } });
    expect(fixture.store.getState().edges.map((e) => e.id)).toEqual(["m->free"]);
    expect(fixture.steps()).toBe(1);

    fixture.store.getState().undo();
    expect(fixture.store.getState().nodes.map((n) => n.id)).toEqual(["g", "m", "free"]);
    expect(fixture.store.getState().edges).toHaveLength(2);
  });

  it("leaves a locked group as it is", () => {
    const fixture = layoutFixture(grouped(true));
    expect(ungroupGroup("g", fixture.context)).toBe(false);
    expect(fixture.steps()).toBe(0);
  });
});
