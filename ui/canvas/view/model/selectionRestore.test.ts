import { changesToReselect, changesToSelectExactly, keepSelected, selectedIds } from "./selectionRestore";

const items = [
  { id: "a", selected: true },
  { id: "b", selected: false },
  { id: "c" },
  { id: "d", selected: true },
];

describe("restoring a selection", () => {
  it("a cancelled box puts back exactly the selection from when the pointer went down", () => {
    const before = selectedIds([{ id: "b", selected: true }, { id: "c", selected: true }, { id: "a" }]);
    // The box had selected a and d meanwhile.
    expect(changesToSelectExactly(items, before)).toEqual([
      { type: "select", id: "a", selected: false },
      { type: "select", id: "b", selected: true },
      { type: "select", id: "c", selected: true },
      { type: "select", id: "d", selected: false },
    ]);
    expect(changesToSelectExactly(items, selectedIds(items))).toEqual([]);
  });

  it("a Ctrl box selects the kept items again and drops the box's deselection of them", () => {
    const kept = new Set(["b", "d"]);
    expect(changesToReselect(items, kept)).toEqual([{ type: "select", id: "b", selected: true }]);
    const fromBox = [
      { type: "select", id: "d", selected: false },
      { type: "select", id: "a", selected: false },
      { type: "select", id: "c", selected: true },
      { type: "position", id: "d" },
    ];
    expect(keepSelected(fromBox, kept)).toEqual(fromBox.slice(1));
  });
});
