// Whether a node's handles are in the page, and whether they take part in the magnetic pull.
// A node drawn far (zoomed far out) has them only while it is selected or the pointer comes within
// a handle's magnetic reach (entering the node draws it in full, handles included): where they
// would be hidden anyway they are not drawn at all. Far out they join
// the pull only within that reach, the only place it moves them, so that selecting many nodes does
// not queue all their handles for measuring. A node whose wrapper the component may measure keeps
// them as usual: it reads the handles' places from the page when it measures.

import { useMemo } from "react";
import { useReactFlowStoreApi, type InternalNode } from "@xyflow/react";
import { SIZE_KNOWN_CLASS } from "../flowElements";
import { CANDIDATE_RANGE } from "../magnet/magnetMath";
import { useNearPointer } from "./pagePointerReach";
import { grownUnion, type Area } from "./pointerReach";

export interface HandlesDrawn {
  drawn: boolean;
  magnetic: boolean;
}

const NONE: HandlesDrawn = { drawn: false, magnetic: false };
const ALL: HandlesDrawn = { drawn: true, magnetic: true };

export function useHandlesDrawn(id: string, hasHandles: boolean, far: boolean, selected: boolean): HandlesDrawn {
  const { nodesStore } = useReactFlowStoreApi();
  const sizeKnown = nodesStore.getState().nodeLookup.get(id)?.className?.split(" ").includes(SIZE_KNOWN_CLASS) === true;
  const watching = hasHandles && far && sizeKnown;
  const area = useMemo(() => (watching ? followedReach(() => nodesStore.getState().nodeLookup.get(id)) : null), [watching, nodesStore, id]);
  const near = useNearPointer(`handles:${id}`, area);
  if (!hasHandles) return NONE;
  if (!watching || near) return ALL;
  return selected ? { drawn: true, magnetic: false } : NONE;
}

/**
 * The node's handle reach, worked out again only when the component holds the node at another place
 * or with other handles: a pan, like every pointer move, checks the reach of every node drawn far.
 */
function followedReach(nodeOf: () => InternalNode | undefined): () => Area | null {
  let known: { place?: object; bounds?: object; reach: Area | null } | null = null;
  return () => {
    const node = nodeOf();
    const place = node?.internals.positionAbsolute;
    const bounds = node?.internals.handleBounds;
    if (!known || known.place !== place || known.bounds !== bounds) known = { place, bounds, reach: handleReach(node) };
    return known.reach;
  };
}

/** Where the pointer brings the node's handles: within the magnet's candidate range of one of them. */
export function handleReach(node: InternalNode | undefined): Area | null {
  const bounds = node?.internals.handleBounds;
  if (!node || !bounds) return null;
  const { x, y } = node.internals.positionAbsolute;
  const boxes = [...(bounds.source ?? []), ...(bounds.target ?? [])].map((handle) => ({
    left: x + handle.x,
    top: y + handle.y,
    right: x + handle.x + handle.width,
    bottom: y + handle.y + handle.height,
  }));
  return grownUnion(boxes, CANDIDATE_RANGE);
}
