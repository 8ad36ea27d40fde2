import type { CanvasNode } from "../model/types";
import { flagToggleFor } from "./model/selectionFlags";
import {
  HIDDEN_DRAFTS_WARNING,
  SELECT_TO_HIDE,
  SELECT_TO_LOCK,
  handleToggleHideSelection,
  handleToggleLockSelection,
} from "./selectionToggles";
import { box, layoutFixture } from "./testSupport";

const flagged = (id: string, data: CanvasNode["data"], selected = true) => ({ ...box(id, 0, 0), data: { label: id, ...data }, selected });

describe("the lock and hide toggles", () => {
  it.each([
    ["lock", handleToggleLockSelection, SELECT_TO_LOCK],
    ["hide", handleToggleHideSelection, SELECT_TO_HIDE],
  ])("%s asks for a selection when none is made", (_name, toggle, message) => {
    const fixture = layoutFixture([flagged("a", {}, false)]);
    toggle(fixture.context);
    expect(fixture.notices).toEqual([{ kind: "info", message }]);
    expect(fixture.steps()).toBe(0);
  });

  it("locks the selected nodes, touching only those that differ, and unlocks them while any is locked", () => {
    const fixture = layoutFixture([flagged("a", {}), flagged("b", {}), flagged("c", {}, false)]);
    handleToggleLockSelection(fixture.context);
    expect(fixture.store.getState().nodes.map((n) => n.data.locked)).toEqual([true, true, undefined]);
    expect([fixture.steps(), fixture.saves()]).toEqual([1, 1]);

    // 解锁 over a selection of which one is locked: it unlocks, as its title says.
    fixture.store.getState().updateNodeData("b", { locked: false });
    const unlockedBefore = fixture.store.getState().nodes[1];
    handleToggleLockSelection(fixture.context);
    const [a, b, c] = fixture.store.getState().nodes;
    expect([a!.data.locked, b!.data.locked, c!.data.locked]).toEqual([false, false, undefined]);
    expect(b).toBe(unlockedBefore);
  });

  it("hides and deselects the selected nodes in one step, warning about drafts", () => {
    const fixture = layoutFixture([flagged("a", {}), flagged("b", {})]);
    handleToggleHideSelection(fixture.context);
    const state = fixture.store.getState();
    expect(state.nodes.map((n) => [n.data.hidden, n.selected])).toEqual([
      [true, false],
      [true, false],
    ]);
    expect(state.selectionOrder).toEqual([]);
    expect(fixture.notices).toEqual([{ kind: "info", message: HIDDEN_DRAFTS_WARNING }]);
    expect([fixture.steps(), fixture.saves()]).toEqual([1, 1]);
  });

  it.each([
    ["all hidden", [{ hidden: true }, { hidden: true }]],
    ["a hidden node boxed with a visible neighbour", [{ hidden: true }, {}]],
  ])("显示 shows the selected nodes, %s, without the warning", (_name, data) => {
    const fixture = layoutFixture(data.map((d, i) => flagged(String(i), d)));
    handleToggleHideSelection(fixture.context);
    expect(fixture.store.getState().nodes.map((n) => [n.data.hidden === true, n.selected])).toEqual([
      [false, true],
      [false, true],
    ]);
    expect(fixture.notices).toEqual([]);
    expect(fixture.steps()).toBe(1);
  });

  it.each([
    ["none flagged", [{}, {}], "锁定选中节点", "隐藏选中节点"],
    ["one flagged", [{ locked: true, hidden: true }, {}], "解锁选中节点", "显示选中节点"],
  ])("titles its controls by the selection: %s", (_name, data, lockTitle, hideTitle) => {
    const selected = data.map((d, i) => flagged(String(i), d));
    expect([flagToggleFor(selected, "locked").title, flagToggleFor(selected, "hidden").title]).toEqual([lockTitle, hideTitle]);
  });
});
