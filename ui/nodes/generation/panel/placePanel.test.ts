import { placePanel, type Edges, type PanelSurroundings } from "./model/placePanel";

// A 1280 × 800 window whose canvas starts under a 40 px title bar, with the rail and the controls
// drawn; the minimap, when shown, stands over the controls.
const canvas: Edges = { left: 0, top: 40, right: 1280, bottom: 800 };
const rail: Edges = { left: 12, top: 52, right: 60, bottom: 788 };
const controls: Edges = { left: 1100, top: 740, right: 1268, bottom: 788 };
const minimap: Edges = { left: 1065, top: 580, right: 1265, bottom: 730 };
const size = { width: 480, height: 200 };
const withMinimap = { rail, corner: [controls, minimap] };

/** A node at (left, top), its title included, with the panel hanging 8 px under it. */
function around(left: number, top: number, width: number, height: number, tools: Pick<PanelSurroundings, "rail" | "corner"> = { rail, corner: [controls] }): PanelSurroundings {
  const node = { left, top, right: left + width, bottom: top + height };
  return { canvas, node, natural: { left, top: node.bottom + 8 }, ...tools };
}

const overlaps = (a: Edges, b: Edges) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const boxAt = ({ left, top }: { left: number; top: number }): Edges => ({ left, top, right: left + size.width, bottom: top + size.height });

describe("where a node's generation panel goes", () => {
  it.each<[string, PanelSurroundings, { left: number; top: number }]>([
    ["under its node, with the room", around(300, 100, 400, 300), { left: 300, top: 408 }],
    ["above its node near the bottom edge, clear of the title's toolbar", around(300, 500, 400, 280), { left: 300, top: 500 - 44 - 10 - 200 }],
    ["beside a tall node that leaves no room above or below", around(300, 200, 300, 590), { left: 610, top: 200 }],
    ["left of a tall node at the right edge", around(700, 200, 300, 590), { left: 700 - 10 - 480, top: 200 }],
    ["clear of the rail, for a node at the canvas's left edge", around(0, 100, 400, 300), { left: 70, top: 408 }],
    ["where the canvas's left edge is, without a rail", around(-100, 100, 400, 300, { rail: null, corner: [controls] }), { left: 0, top: 408 }],
    ["above its node where it would lie on the controls", around(780, 300, 400, 250), { left: 780, top: 300 - 44 - 10 - 200 }],
    ["above its node where it would lie on the minimap", around(780, 300, 400, 200, withMinimap), { left: 780, top: 300 - 44 - 10 - 200 }],
    ["left of a node at the bottom right, off the minimap", around(820, 250, 280, 250, withMinimap), { left: 820 - 10 - 480, top: 250 }],
    ["under its node where the panel stays left of the minimap", around(500, 300, 400, 220, withMinimap), { left: 500, top: 528 }],
    ["under a node as wide and tall as the view, cut by the bottom edge", around(100, 60, 1100, 700), { left: 100, top: 768 }],
  ])("%s", (_, surroundings, expected) => {
    const place = placePanel(size, surroundings);
    expect(place).toEqual(expected);
    expect(overlaps(boxAt(place), surroundings.node), "covers its node").toBe(false);
    for (const tool of [surroundings.rail, ...surroundings.corner]) {
      expect(tool !== null && overlaps(boxAt(place), tool), `under the tool at ${JSON.stringify(tool)}`).toBe(false);
    }
  });

  it("comes in over the part still shown of a node larger than the view", () => {
    expect(placePanel(size, around(100, 60, 1100, 1400))).toEqual({ left: 100, top: 40 });
    expect(placePanel(size, around(100, -600, 1100, 1500))).toEqual({ left: 100, top: 790 - 200 });
  });
});
