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

  it("locks every selected node unless all are locked, touching only those that differ", () => {
    const fixture = layoutFixture([flagged("a", { locked: true }), flagged("b", {}), flagged("c", {}, false)]);
    const lockedBefore = fixture.store.getState().nodes[0];
    handleToggleLockSelection(fixture.context);
    const [a, b, c] = fixture.store.getState().nodes;
    expect([a!.data.locked, b!.data.locked, c!.data.locked]).toEqual([true, true, undefined]);
    expect(a).toBe(lockedBefore);
    expect([fixture.steps(), fixture.saves()]).toEqual([1, 1]);

    handleToggleLockSelection(fixture.context);
    expect(fixture.store.getState().nodes.map((n) => n.data.locked)).toEqual([false, false, undefined]);
    expect(fixture.steps()).toBe(2);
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

  it("shows hidden selected nodes again without the warning", () => {
    const fixture = layoutFixture([flagged("a", { hidden: true }), flagged("b", { hidden: true })]);
    handleToggleHideSelection(fixture.context);
    expect(fixture.store.getState().nodes.map((n) => [n.data.hidden, n.selected])).toEqual([
      [false, true],
      [false, true],
    ]);
    expect(fixture.notices).toEqual([]);
  });

  it.each([
    ["none flagged", [{}, {}], "锁定选中节点", "隐藏选中节点"],
    ["one flagged", [{ locked: true, hidden: true }, {}], "解锁选中节点", "显示选中节点"],
  ])("titles its controls by the selection: %s", (_name, data, lockTitle, hideTitle) => {
    const selected = data.map((d, i) => flagged(String(i), d));
    expect([flagToggleFor(selected, "locked").title, flagToggleFor(selected, "hidden").title]).toEqual([lockTitle, hideTitle]);
  });
});
