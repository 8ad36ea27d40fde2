// Where a node the agent creates goes: beside its source node, else around the middle of what the
// user sees, on the first spot that keeps a margin to every other node.

import { nodeSize, type CanvasNode, type PublishedViewport, type XY } from "@/canvas";
import type { Size } from "@/nodes/kinds";
import { RectIndex, type Rect } from "./rectIndex";

const MARGIN = 20;
const GAP_X = 80;
const GAP_Y = 40;
const SNAP = 15;
const MAX_PARENTS = 32;
const SOURCE_COLUMNS = 24;
const SOURCE_ROWS = 40;
const CENTRE_LAYERS = 12;
const FALLBACK_CENTRE: XY = { x: 100, y: 100 };

const snap = (value: number) => Math.round(value / SNAP) * SNAP;

/** A node's rectangle in canvas coordinates: its position plus those of its parents. */
function nodeRect(node: CanvasNode, byId: ReadonlyMap<string, CanvasNode>): Rect {
  let { x, y } = node.position;
  let parent = node.parentId === undefined ? undefined : byId.get(node.parentId);
  for (let depth = 0; parent && depth < MAX_PARENTS; depth++) {
    x += parent.position.x;
    y += parent.position.y;
    parent = parent.parentId === undefined ? undefined : byId.get(parent.parentId);
  }
  return { x, y, ...nodeSize(node) };
}

/**
 * The node rectangles of the canvas last asked about. Calls in a burst each add a node or an edge,
 * so the index is extended by the nodes appended since, and rebuilt only when others changed.
 */
export class CanvasRects {
  private nodes: readonly CanvasNode[] = [];
  private byId = new Map<string, CanvasNode>();
  private rects = new Map<string, Rect>();
  private index = new RectIndex();

  of(nodes: readonly CanvasNode[]): { rects: ReadonlyMap<string, Rect>; index: RectIndex } {
    if (nodes !== this.nodes) {
      const appended = nodes.length >= this.nodes.length && this.nodes.every((node, i) => nodes[i] === node);
      const known = appended ? this.nodes.length : 0;
      if (!appended) {
        this.byId = new Map();
        this.rects = new Map();
        this.index = new RectIndex();
      }
      for (const node of nodes.slice(known)) this.byId.set(node.id, node);
      for (const node of nodes.slice(known)) {
        const rect = nodeRect(node, this.byId);
        this.rects.set(node.id, rect);
        this.index.add(rect);
      }
      this.nodes = nodes;
    }
    return { rects: this.rects, index: this.index };
  }
}

function viewportCentre(viewport: PublishedViewport | null): XY | null {
  if (!viewport || !(viewport.zoom > 0) || !(viewport.width > 0) || !(viewport.height > 0)) return null;
  return { x: (viewport.width / 2 - viewport.x) / viewport.zoom, y: (viewport.height / 2 - viewport.y) / viewport.zoom };
}

function boundsCentre(rects: Iterable<Rect>): XY | null {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const rect of rects) {
    minX = Math.min(minX, rect.x);
    minY = Math.min(minY, rect.y);
    maxX = Math.max(maxX, rect.x + rect.width);
    maxY = Math.max(maxY, rect.y + rect.height);
  }
  return minX <= maxX ? { x: (minX + maxX) / 2, y: (minY + maxY) / 2 } : null;
}

/** Candidate spots in the order they are tried. */
function* besideSource(source: Rect, columnStep: number, rowStep: number): Generator<XY> {
  const x0 = snap(source.x + source.width + GAP_X);
  const y0 = snap(source.y);
  for (let column = 0; column < SOURCE_COLUMNS; column++) {
    for (let row = 0; row < SOURCE_ROWS; row++) yield { x: x0 + column * columnStep, y: y0 + row * rowStep };
  }
}

function* aroundCentre(start: XY, columnStep: number, rowStep: number): Generator<XY> {
  for (let layer = 0; layer <= CENTRE_LAYERS; layer++) {
    for (let i = -layer; i <= layer; i++) {
      for (let j = -layer; j <= layer; j++) {
        if (Math.max(Math.abs(i), Math.abs(j)) !== layer) continue;
        yield { x: snap(start.x + i * columnStep), y: snap(start.y + j * rowStep) };
      }
    }
  }
}

/** The top-left corner for a new node of `size`; `sourceId` names the node it continues, if any. */
export function placeNewNode(
  canvas: ReturnType<CanvasRects["of"]>,
  size: Size,
  sourceId: string | null,
  viewport: PublishedViewport | null,
): XY {
  const { rects, index } = canvas;
  const columnStep = snap(size.width + GAP_X);
  const rowStep = snap(size.height + GAP_Y);
  const source = sourceId === null ? undefined : rects.get(sourceId);
  let candidates: Generator<XY>;
  if (source) {
    candidates = besideSource(source, columnStep, rowStep);
  } else {
    const centre = viewportCentre(viewport) ?? boundsCentre(rects.values()) ?? FALLBACK_CENTRE;
    candidates = aroundCentre({ x: centre.x - size.width / 2, y: centre.y - size.height / 2 }, columnStep, rowStep);
  }
  let last: XY = { x: 0, y: 0 };
  for (const spot of candidates) {
    last = spot;
    const grown = { x: spot.x - MARGIN, y: spot.y - MARGIN, width: size.width + 2 * MARGIN, height: size.height + 2 * MARGIN };
    if (!index.overlapsAny(grown)) return spot;
  }
  return last;
}
