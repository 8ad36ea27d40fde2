// Nodes whose generate flow has passed its checks and not yet settled: a second click meanwhile
// would create a second task.

const running = new Set<string>();

export const inFlight = {
  has: (nodeId: string) => running.has(nodeId),
  add: (nodeId: string) => void running.add(nodeId),
  delete: (nodeId: string) => void running.delete(nodeId),
};

export type InFlightGuard = typeof inFlight;
