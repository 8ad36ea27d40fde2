// The component's change sets as the canvas store takes them. Only the kinds the component itself
// reports are passed on; the store has no use for the others.

import type { EdgeChangeset, NodeChangeset } from "@xyflow/react";
import type { EdgeChange } from "../store/edgeChanges";
import type { NodeChange } from "../store/nodeChanges";

const NODE_CHANGE_TYPES = new Set(["position", "dimensions", "select", "remove", "add", "replace"]);
const EDGE_CHANGE_TYPES = new Set(["select", "remove", "add", "replace"]);

export function storeNodeChanges(changes: NodeChangeset): NodeChange[] {
  return changes.toArray().filter((change) => NODE_CHANGE_TYPES.has(change.type)) as unknown as NodeChange[];
}

export function storeEdgeChanges(changes: EdgeChangeset): EdgeChange[] {
  return changes.toArray().filter((change) => EDGE_CHANGE_TYPES.has(change.type)) as unknown as EdgeChange[];
}
