/**
 * Repairs a document read from a file so the rest of the page can rely on its shape. What it had
 * to drop or change is counted in the repairs given; filling what a node simply lacks (a label, a
 * size, a text kind) is the usual reading of older files and counts as nothing, while replacing one
 * it has that cannot be used (a label that is no text, a size that is no positive number or larger
 * than a canvas holds) counts.
 */

import { isUsableCoordinate, isUsableSize } from "./canvasBounds";
import { withDrawableGroupSizes } from "./groups";
import { withGroupsHoldingMembers } from "./heldMembers";
import { edgeId, freshId } from "./ids";
import { nonBlankLabel, numberedName, typeDisplayName } from "./labels";
import { countRepair, type LoadRepairs } from "./loadRepairs";
import { pageStyle } from "./nodeStyle";
import { defaultDataSize, hasUnusableFontSize } from "./sizes";
import { isRecord } from "@/kit";
import { isTextKind, VIEW_FLAGS, type CanvasDocument, type CanvasEdge, type CanvasNode, type NodeData, type XY } from "./types";

export interface LoadedDocument {
  nodes: readonly unknown[];
  edges: readonly unknown[];
}

export function normalizeDocument(document: LoadedDocument, repairs?: LoadRepairs): CanvasDocument {
  const grouped = withParentsThatAreGroups(normalizeNodes(document.nodes, repairs), repairs);
  const sized = withDrawableGroupSizes(grouped, () => countRepair(repairs, "groupsResized"));
  const nodes = withGroupsHoldingMembers(sized, () => countRepair(repairs, "groupsGrown"));
  return { nodes, edges: normalizeEdges(document.edges, new Set(nodes.map((node) => node.id)), repairs) };
}

/**
 * Fills labels, data sizes and text kinds. Entries that are no records are not nodes and are
 * dropped; a node without an id, or with one an earlier node has, gets a fresh id (edges and members
 * naming the id stay with the first); a node without a usable position, or with one beyond the
 * canvas, starts at the origin rather than breaking the view.
 */
export function normalizeNodes(raw: readonly unknown[], repairs?: LoadRepairs): CanvasNode[] {
  const seenOfType = new Map<unknown, number>();
  const ids = new Set<string>();
  const result: CanvasNode[] = [];
  for (const entry of raw) {
    if (!isRecord(entry)) {
      countRepair(repairs, "nodesDropped");
      continue;
    }
    const before = seenOfType.get(entry.type) ?? 0;
    seenOfType.set(entry.type, before + 1);
    let id = entry.id;
    if (typeof id !== "string" || id === "" || ids.has(id)) {
      id = freshId(typeof entry.type === "string" ? entry.type : "");
      countRepair(repairs, "nodesRenamed");
    }
    ids.add(id as string);
    if (entry.data !== undefined && entry.data !== null && !isRecord(entry.data)) countRepair(repairs, "nodeDataCleared");
    const { hidden, style, ...fields } = entry;
    const node: CanvasNode = {
      ...withoutViewState(fields),
      id: id as string,
      position: loadedPosition(entry.position, repairs),
      data: normalizeData(entry.type, entry.data, before, repairs),
    };
    const kept = pageStyle(style);
    if (kept.style) node.style = kept.style;
    if (kept.dropped) countRepair(repairs, "stylesTrimmed");
    if (hidden === true && node.data.hidden !== true) {
      // The component's own hide, which no command of the page undoes: the page's hide, which 显示 does.
      node.data.hidden = true;
      countRepair(repairs, "hiddenNodesAdopted");
    }
    if (replaceUnusableSizes(node)) countRepair(repairs, "sizesReset");
    result.push(node);
  }
  return result;
}

function loadedPosition(position: unknown, repairs: LoadRepairs | undefined): XY {
  if (!isPosition(position)) {
    countRepair(repairs, "nodesMoved");
    return { x: 0, y: 0 };
  }
  if (!isUsableCoordinate(position.x) || !isUsableCoordinate(position.y)) {
    countRepair(repairs, "positionsOutOfRange");
    return { x: 0, y: 0 };
  }
  return position;
}

/**
 * What a file may carry that only the view sets, never saved by this page: sizes (its measurements
 * and initial size), which the view measures anew and one from a file, of any size, would outweigh
 * the node's own; and the component's flags, where a node neither selectable nor deletable from a
 * file would be beyond every command of the page.
 */
function withoutViewState(entry: Record<string, unknown>): CanvasNode {
  const { measured: _measured, initialWidth: _width, initialHeight: _height, ...node } = entry;
  for (const flag of VIEW_FLAGS) delete node[flag];
  return node as unknown as CanvasNode;
}

/**
 * Gives a kind that keeps its size in its data its default for a data size it has that cannot be
 * drawn, and drops a node-level size that cannot (groups' are fitted later, once their members are
 * known). Answers whether a size the node had was replaced; the node is a copy of the file's.
 */
function replaceUnusableSizes(node: CanvasNode): boolean {
  let replaced = false;
  const size = defaultDataSize(node.type);
  for (const axis of ["width", "height"] as const) {
    if (size && !isUsableSize(node.data[axis])) {
      replaced ||= node.data[axis] !== undefined;
      node.data[axis] = size[axis];
    }
    if (node.type !== "group" && node[axis] !== undefined && !isUsableSize(node[axis])) {
      replaced = true;
      delete node[axis];
    }
  }
  return replaced;
}

function normalizeData(type: unknown, raw: unknown, sameTypeBefore: number, repairs: LoadRepairs | undefined): NodeData {
  const data: NodeData = isRecord(raw) ? { ...raw } : {};
  if (nonBlankLabel(data.label) === null) {
    // A blank label is how the page stores an emptied title; only one of another type is a repair.
    if (data.label !== undefined && typeof data.label !== "string") countRepair(repairs, "labelsReplaced");
    data.label = numberedName(typeDisplayName(type), sameTypeBefore);
  }
  if (hasUnusableFontSize(type, data)) {
    // At a size such as 1e308 a text shows a few giant letters or none.
    delete data.fontSize;
    countRepair(repairs, "fontSizesReset");
  }
  if (type === "text" && !isTextKind(data.kind)) {
    if (data.kind !== undefined) countRepair(repairs, "textKindsReset");
    data.kind = "text";
  }
  return data;
}

/**
 * A node may only belong to a group: a parent that is no node of the document, or no group, is
 * dropped (such a node could never be grouped). It keeps the place it was drawn at: the canvas
 * draws a node whose parent is missing at its own position, and one inside another node relative
 * to that node.
 */
function withParentsThatAreGroups(nodes: CanvasNode[], repairs: LoadRepairs | undefined): CanvasNode[] {
  if (!nodes.some((node) => node.parentId !== undefined)) return nodes;
  const byId = new Map(nodes.map((node) => [node.id, node]));
  return nodes.map((node) => {
    const parentId: unknown = node.parentId;
    if (parentId === undefined) return node;
    const parent = typeof parentId === "string" && parentId !== node.id ? byId.get(parentId) : undefined;
    if (parent?.type === "group") return node;
    if (parentId !== null) countRepair(repairs, "nodesUngrouped");
    const { parentId: _parentId, ...rest } = node;
    if (rest.extent === "parent") delete rest.extent;
    const position: XY = parent ? { x: parent.position.x + node.position.x, y: parent.position.y + node.position.y } : node.position;
    return { ...rest, position };
  });
}

/**
 * Edges with both ends among the nodes. An edge without an id, or with one an earlier edge has,
 * gets a fresh one.
 */
function normalizeEdges(raw: readonly unknown[], nodeIds: ReadonlySet<string>, repairs: LoadRepairs | undefined): CanvasEdge[] {
  const ids = new Set<string>();
  const result: CanvasEdge[] = [];
  for (const entry of raw) {
    if (!isRecord(entry) || typeof entry.source !== "string" || typeof entry.target !== "string" || !nodeIds.has(entry.source) || !nodeIds.has(entry.target)) {
      countRepair(repairs, "edgesDropped");
      continue;
    }
    let id = entry.id;
    if (typeof id !== "string" || id === "" || ids.has(id)) {
      id = edgeId(entry.source, entry.target);
      countRepair(repairs, "edgesRenamed");
    }
    ids.add(id as string);
    result.push(id === entry.id ? (entry as unknown as CanvasEdge) : { ...(entry as unknown as CanvasEdge), id: id as string });
  }
  return result;
}

function isPosition(value: unknown): value is XY {
  return isRecord(value) && typeof value.x === "number" && typeof value.y === "number";
}
