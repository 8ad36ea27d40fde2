// Paints a far scene onto a 2D canvas as the node frames and edges look at that zoom: each frame a
// rectangle in its kind's colours (corners rounded once they are big enough to see, a dashed border
// for groups), a text's placeholder lines, the selection outline and the curves. Boxes are snapped
// to whole pixels as the page snaps the elements' boxes, which also keeps the painting cheap; frames
// of one look are filled and stroked as one path.

import { farLookOf } from "./farLooks";
import type { FarScene, FlowView, SceneNode } from "./farScene";

export interface FrameColours {
  fill: string;
  border: string;
  dashed: boolean;
}

export interface FarColours {
  frames: Record<string, FrameColours>;
  /** A kind without colours of its own. */
  plainFrame: FrameColours;
  selectedBorder: string;
  selectedRing: string;
  edge: string;
  selectedEdge: string;
  edgeWidth: number;
}

// The frame as canvasView.css draws it: 1 px border, 10 px corners, a 1 px ring when selected.
const RADIUS = 10;
const BORDER = 1;
const DASH = [3, 3];
// Corners smaller than this (in pixels) show as square ones.
const VISIBLE_RADIUS = 1.5;
// A border thinner than this (in pixels) tints its pixels by less than its colour's share of it: not drawn.
const VISIBLE_BORDER = 0.5;
// The placeholder lines of a text out of detail: 8 px bars every 18 px inside 14 px by 16 px padding.
const LINE_WIDTHS = [0.92, 0.78, 0.85, 0.6, 0.88, 0.7];
const LINE_HEIGHT = 8;
const LINE_PITCH = 18;
const LINES_TOP = 14;
const LINES_SIDE = 16;
const LINE_COLOUR = "rgba(160, 160, 168, 0.25)";

/** Canvas units to whole canvas pixels for one view. */
export interface PixelGrid {
  x(flowX: number): number;
  y(flowY: number): number;
  /** Canvas units to pixels, for widths that are not snapped. */
  scale: number;
}

export function pixelGrid(view: FlowView, pixelRatio: number): PixelGrid {
  const scale = view.zoom * pixelRatio;
  return {
    x: (flowX) => Math.round(flowX * scale + view.x * pixelRatio),
    y: (flowY) => Math.round(flowY * scale + view.y * pixelRatio),
    scale,
  };
}

interface PixelBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

function snapped(grid: PixelGrid, x: number, y: number, width: number, height: number): PixelBox {
  const left = grid.x(x);
  const top = grid.y(y);
  return { left, top, width: grid.x(x + width) - left, height: grid.y(y + height) - top };
}

function addBox(path: Path2D, box: PixelBox, radius: number, inset = 0): void {
  const x = box.left + inset;
  const y = box.top + inset;
  const width = box.width - 2 * inset;
  const height = box.height - 2 * inset;
  const r = Math.min(radius - inset, width / 2, height / 2);
  if (r < VISIBLE_RADIUS) {
    path.rect(x, y, width, height);
    return;
  }
  path.moveTo(x + r, y);
  path.arcTo(x + width, y, x + width, y + height, r);
  path.arcTo(x + width, y + height, x, y + height, r);
  path.arcTo(x, y + height, x, y, r);
  path.arcTo(x, y, x + width, y, r);
  path.closePath();
}

function addLines(lines: PixelBox[], node: SceneNode, grid: PixelGrid): void {
  const left = node.x + BORDER + LINES_SIDE;
  const room = node.width - 2 * (BORDER + LINES_SIDE);
  const bottom = node.y + node.height - BORDER;
  if (room <= 0) return;
  LINE_WIDTHS.forEach((share, at) => {
    const top = node.y + BORDER + LINES_TOP + at * LINE_PITCH;
    const height = Math.min(LINE_HEIGHT, bottom - top);
    if (height <= 0) return;
    const box = snapped(grid, left, top, room * share, height);
    if (box.width > 0 && box.height > 0) lines.push(box);
  });
}

interface Batch {
  fill: string;
  border: string;
  dashed: boolean;
  /** Square boxes are filled one by one: a whole-pixel rectangle is the cheapest fill there is. */
  squares: PixelBox[];
  rounded: Path2D;
  borders: Path2D;
}

/** Frames of one drawing layer, batched by look, with their lines and selection outlines. */
function paintFrames(ctx: CanvasRenderingContext2D, nodes: readonly SceneNode[], colours: FarColours, grid: PixelGrid): void {
  const batches = new Map<string, Batch>();
  const lines: PixelBox[] = [];
  const rings = new Path2D();
  const radius = RADIUS * grid.scale;
  const border = BORDER * grid.scale;
  for (const node of nodes) {
    const frame = colours.frames[node.type] ?? colours.plainFrame;
    const look = farLookOf(node.type, node.data);
    const fill = look.fill ?? frame.fill;
    const borderColour = node.selected ? colours.selectedBorder : frame.border;
    const key = `${fill}|${borderColour}|${frame.dashed}`;
    let batch = batches.get(key);
    if (!batch) {
      batch = { fill, border: borderColour, dashed: frame.dashed, squares: [], rounded: new Path2D(), borders: new Path2D() };
      batches.set(key, batch);
    }
    const box = snapped(grid, node.x, node.y, node.width, node.height);
    if (radius < VISIBLE_RADIUS) batch.squares.push(box);
    else addBox(batch.rounded, box, radius);
    addBox(batch.borders, box, radius, border / 2);
    if (look.lines) addLines(lines, node, grid);
    if (node.selected) addBox(rings, box, radius, -border / 2);
  }
  for (const batch of batches.values()) {
    ctx.fillStyle = batch.fill;
    for (const box of batch.squares) ctx.fillRect(box.left, box.top, box.width, box.height);
    ctx.fill(batch.rounded);
    if (border >= VISIBLE_BORDER || batch.border === colours.selectedBorder) {
      const dash = DASH.map((length) => length * grid.scale);
      // Dashes under a pixel blend into a line.
      ctx.setLineDash(batch.dashed && dash[0]! >= 1 ? dash : []);
      strokeThin(ctx, batch.borders, batch.border, border);
    }
  }
  ctx.setLineDash([]);
  ctx.fillStyle = LINE_COLOUR;
  for (const box of lines) ctx.fillRect(box.left, box.top, box.width, box.height);
  strokeThin(ctx, rings, colours.selectedRing, border);
}

/** A stroke under a pixel wide drawn as a pixel-wide one, faded by its width: the same tint, far cheaper. */
function strokeThin(ctx: CanvasRenderingContext2D, path: Path2D, colour: string, width: number): void {
  ctx.strokeStyle = colour;
  ctx.lineWidth = Math.max(1, width);
  ctx.globalAlpha = Math.min(1, width);
  ctx.stroke(path);
  ctx.globalAlpha = 1;
}

function paintCurves(ctx: CanvasRenderingContext2D, scene: FarScene, colours: FarColours, grid: PixelGrid): void {
  const plain = new Path2D();
  const selected = new Path2D();
  const x = (flowX: number) => flowX * grid.scale + grid.x(0);
  const y = (flowY: number) => flowY * grid.scale + grid.y(0);
  for (const { from, c1, c2, to, selected: isSelected } of scene.curves) {
    const path = isSelected ? selected : plain;
    path.moveTo(x(from.x), y(from.y));
    path.bezierCurveTo(x(c1.x), y(c1.y), x(c2.x), y(c2.y), x(to.x), y(to.y));
  }
  const width = colours.edgeWidth * grid.scale;
  strokeThin(ctx, plain, colours.edge, width);
  strokeThin(ctx, selected, colours.selectedEdge, width);
}

/** Runs of equal drawing order (the scene is sorted), so that batching keeps a raised node on top. */
function layersOf(nodes: readonly SceneNode[]): SceneNode[][] {
  const layers: SceneNode[][] = [];
  for (const node of nodes) {
    const last = layers[layers.length - 1];
    if (last && last[0]?.z === node.z) last.push(node);
    else layers.push([node]);
  }
  return layers;
}

/** Clears the canvas and paints the scene as the view shows it, `pixelRatio` canvas pixels to a pane pixel. */
export function paintFarScene(ctx: CanvasRenderingContext2D, scene: FarScene, view: FlowView, colours: FarColours, pixelRatio: number): void {
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  const grid = pixelGrid(view, pixelRatio);
  paintFrames(ctx, scene.under, colours, grid);
  paintCurves(ctx, scene, colours, grid);
  for (const layer of layersOf(scene.over)) paintFrames(ctx, layer, colours, grid);
}
