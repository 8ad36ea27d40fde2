// What the far layer paints for one viewport: the frames of the nodes in view that the canvas
// component does not draw itself, in drawing order, and the edges in view as curves, all in canvas
// units. Plain data in, plain data out.

import type { NodeData } from "../../model/types";

export interface XY {
  x: number;
  y: number;
}

/** A node as the layer sees it: its box in canvas units (through its groups) and its handle points. */
export interface SceneNode {
  id: string;
  type: string;
  x: number;
  y: number;
  width: number;
  height: number;
  /** Drawing order: higher over lower. */
  z: number;
  selected: boolean;
  hidden: boolean;
  data: NodeData;
  /** Where an edge leaves the node (its output handle's outer side) and where one arrives. */
  output: XY | null;
  input: XY | null;
}

export interface SceneEdge {
  id: string;
  source: string;
  target: string;
  selected: boolean;
  hidden: boolean;
}

/** The pane's size and the viewport's translation and zoom. */
export interface FlowView {
  x: number;
  y: number;
  zoom: number;
  width: number;
  height: number;
}

export interface Curve {
  id: string;
  selected: boolean;
  from: XY;
  c1: XY;
  c2: XY;
  to: XY;
}

export interface FarScene {
  /** Frames below the edges (groups), then the edges, then the frames above them. */
  under: SceneNode[];
  curves: Curve[];
  over: SceneNode[];
}

interface Bounds {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The part of the canvas the pane shows, in canvas units. */
export function viewBounds(view: FlowView): Bounds {
  const left = -view.x / view.zoom;
  const top = -view.y / view.zoom;
  return { left, top, right: left + view.width / view.zoom, bottom: top + view.height / view.zoom };
}

const overlaps = (a: Bounds, b: Bounds) => a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;

// As the canvas component bends an edge from a right-hand output to a left-hand input.
const CURVATURE = 0.25;
const controlOffset = (distance: number) => (distance >= 0 ? 0.5 * distance : CURVATURE * 25 * Math.sqrt(-distance));

export function curveBetween(id: string, selected: boolean, from: XY, to: XY): Curve {
  const offset = controlOffset(to.x - from.x);
  return { id, selected, from, c1: { x: from.x + offset, y: from.y }, c2: { x: to.x - offset, y: to.y }, to };
}

function curveBounds({ from, c1, c2, to }: Curve): Bounds {
  const xs = [from.x, c1.x, c2.x, to.x];
  const ys = [from.y, c1.y, c2.y, to.y];
  return { left: Math.min(...xs), top: Math.min(...ys), right: Math.max(...xs), bottom: Math.max(...ys) };
}

const nodeBounds = (node: SceneNode): Bounds => ({ left: node.x, top: node.y, right: node.x + node.width, bottom: node.y + node.height });

/**
 * The scene of the nodes and edges in view. Hidden nodes and edges, and edges of hidden nodes, are
 * left out; so are the nodes the component draws in full (`drawnInFull`) and their edges.
 */
export function farScene(nodes: readonly SceneNode[], edges: readonly SceneEdge[], view: FlowView, drawnInFull: (id: string) => boolean): FarScene {
  const bounds = viewBounds(view);
  const byId = new Map<string, SceneNode>();
  for (const node of nodes) byId.set(node.id, node);

  const framed = nodes.filter((node) => !node.hidden && !drawnInFull(node.id) && overlaps(nodeBounds(node), bounds));
  // Stable: equal layers keep the store's order, as the component draws them.
  framed.sort((a, b) => a.z - b.z);

  const curves: Curve[] = [];
  for (const edge of edges) {
    if (edge.hidden) continue;
    const source = byId.get(edge.source);
    const target = byId.get(edge.target);
    if (!source?.output || !target?.input || source.hidden || target.hidden) continue;
    if (drawnInFull(source.id) || drawnInFull(target.id)) continue;
    const curve = curveBetween(edge.id, edge.selected, source.output, target.input);
    if (overlaps(curveBounds(curve), bounds)) curves.push(curve);
  }
  return { under: framed.filter((node) => node.z < 0), curves, over: framed.filter((node) => node.z >= 0) };
}
