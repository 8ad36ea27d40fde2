import { buildProgressIndex, nodeKey } from "./progressIndex";
import type { GenerationTask } from "./record";
import { nodeProgress } from "./round";

const record = (clientTaskId: string, fields: Partial<GenerationTask>): GenerationTask => ({
  clientTaskId,
  userId: "u",
  workflowId: "wf-a",
  nodeId: "n1",
  kind: "image",
  model: "m",
  params: {},
  phase: "running",
  createdAt: 1,
  updatedAt: 1,
  poll: { nextAt: 0, attempts: 0 },
  applied: false,
  ownerWindow: "main",
  ...fields,
});

// Rounds and newest records interleaved across nodes and workflows, as a shared list holds them.
const records = [
  record("a", { nodeId: "n1", roundId: "r1", createdAt: 10, progress: 20 }),
  record("b", { nodeId: "n2", createdAt: 11, progress: 90 }),
  record("c", { nodeId: "n1", roundId: "r1", createdAt: 12, progress: 60 }),
  record("d", { workflowId: "wf-b", nodeId: "n1", createdAt: 13, progress: 5 }),
  record("e", { nodeId: "n3", roundId: "r2", createdAt: 14, media: [{ md5: "m", ext: "png" }] }),
  record("f", { nodeId: "n3", roundId: "r2", createdAt: 15 }),
  record("g", { nodeId: "n2", createdAt: 16, progress: 7 }),
  record("h", { nodeId: "n4", roundId: "r3", createdAt: 20, progress: 50 }),
  record("i", { nodeId: "n4", roundId: "r3", createdAt: 20, progress: 10 }),
];

describe("the progress index", () => {
  it.each([
    ["wf-a", "n1", 40],
    ["wf-a", "n2", 7],
    ["wf-b", "n1", 5],
    ["wf-a", "n3", 50],
    ["wf-a", "n4", 30],
  ])("answers %s/%s as a walk over every record does (%i)", (workflowId, nodeId, expected) => {
    const index = buildProgressIndex(records);
    expect(nodeProgress(records, workflowId, nodeId)).toBe(expected);
    expect(index.get(nodeKey(workflowId, nodeId))).toBe(expected);
  });

  it("keeps ids that would run together apart", () => {
    const index = buildProgressIndex([record("a", { workflowId: "wf", nodeId: "a-b", progress: 10 }), record("b", { workflowId: "wf-a", nodeId: "b", progress: 20 })]);
    expect([index.get(nodeKey("wf", "a-b")), index.get(nodeKey("wf-a", "b"))]).toEqual([10, 20]);
  });
});
