/** What a connection released away from any handle does, from what lies under the pointer. */

/** One element under the release point, from the top. */
export type ReleaseLayer =
  | { kind: "node"; nodeId: string }
  | { kind: "pane" }
  /** The connection line being drawn and the edges, which the release looks through. */
  | { kind: "see-through" }
  | { kind: "other" };

export type ReleaseOutcome = { kind: "connect"; nodeId: string } | { kind: "menu" } | { kind: "none" };

/**
 * A node under the pointer other than the start node gets the connection; failing that, the
 * connect-node menu opens when the first thing below the line and the edges is the empty canvas.
 */
export function resolveConnectionRelease(
  layers: readonly ReleaseLayer[],
  startNodeId: string,
  nodeExists: (id: string) => boolean,
): ReleaseOutcome {
  for (const layer of layers) {
    if (layer.kind === "node" && layer.nodeId !== startNodeId && nodeExists(layer.nodeId)) {
      return { kind: "connect", nodeId: layer.nodeId };
    }
  }
  const below = layers.find((layer) => layer.kind !== "see-through");
  return below?.kind === "pane" ? { kind: "menu" } : { kind: "none" };
}

/** The ends of the new edge: a drag begun at an input handle runs from the other node to the start. */
export function edgeEnds(startNodeId: string, otherNodeId: string, startedAtInput: boolean): { source: string; target: string } {
  return startedAtInput ? { source: otherNodeId, target: startNodeId } : { source: startNodeId, target: otherNodeId };
}
