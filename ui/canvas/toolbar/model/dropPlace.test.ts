import { dropPlace, moveItem } from "./dropPlace";

// Other items' middles: three in the top zone, two in the bottom zone; the zones split at 200.
const geometry = { middles: [20, 60, 100, 320, 360], topCount: 3, zoneSplitY: 200 };

describe("dropPlace", () => {
  it.each([
    ["above every item", 0, { zone: "top", index: 0 }],
    ["between the first two", 40, { zone: "top", index: 1 }],
    ["on a middle itself (not above the pointer)", 60, { zone: "top", index: 1 }],
    ["past the top zone, above the split", 150, { zone: "top", index: 3 }],
    ["past the top zone, below the split", 250, { zone: "bottom", index: 0 }],
    ["on the split exactly", 200, { zone: "bottom", index: 0 }],
    ["between the bottom items", 340, { zone: "bottom", index: 1 }],
    ["below everything", 900, { zone: "bottom", index: 2 }],
  ])("%s", (_case, pointerY, place) => {
    expect(dropPlace(geometry, pointerY)).toEqual(place);
  });

  it("decides by the split when a zone is empty", () => {
    const emptyTop = { middles: [320], topCount: 0, zoneSplitY: 200 };
    expect(dropPlace(emptyTop, 100)).toEqual({ zone: "top", index: 0 });
    expect(dropPlace(emptyTop, 330)).toEqual({ zone: "bottom", index: 1 });
    const emptyBottom = { middles: [20], topCount: 1, zoneSplitY: 200 };
    expect(dropPlace(emptyBottom, 250)).toEqual({ zone: "bottom", index: 0 });
  });
});

describe("moveItem", () => {
  const layout = { top: ["home", "undo"], bottom: ["davinci", "agent"] };

  it.each([
    ["agent", { zone: "top", index: 1 }, { top: ["home", "agent", "undo"], bottom: ["davinci"] }],
    ["home", { zone: "bottom", index: 2 }, { top: ["undo"], bottom: ["davinci", "agent", "home"] }],
    // Indices count without the moved item.
    ["home", { zone: "top", index: 1 }, { top: ["undo", "home"], bottom: ["davinci", "agent"] }],
    ["undo", { zone: "top", index: 9 }, { top: ["home", "undo"], bottom: ["davinci", "agent"] }],
  ] as const)("moves %s to %o", (id, place, expected) => {
    expect(moveItem(layout, id, place)).toEqual(expected);
  });
});
