// A generate flow's page operations as plain values, recording what the flow did.

import type { NodeData } from "@/canvas";
import type { ModelRecord } from "@/backend";
import { MEDIA_TYPE_OF, type GenerationKind, type HandOverRequest, type ModelChoice, type Reference } from "..";
import type { FlowEnv } from "./flowSteps";

export interface FlowWorld {
  workflowId: string;
  data: NodeData;
  references: Reference[];
  userToken: boolean;
  activeTask: boolean;
  balance: number | null;
  models: Record<string, ModelRecord>;
  inFlight: boolean;
  read: (reference: Reference) => Promise<string>;
}

export interface FlowRecord {
  refused: string[];
  failed: string[];
  login: GenerationKind[];
  handedOver: HandOverRequest[];
  /** Whether the node was in flight while it was handed over. */
  inFlightDuringHandOver: boolean[];
}

export function fakeFlowEnv(world: Partial<FlowWorld> = {}): { env: FlowEnv; record: FlowRecord; inFlightNow: () => boolean } {
  const w: FlowWorld = {
    workflowId: "wf-1",
    data: { prompt: "海边日落" },
    references: [],
    userToken: true,
    activeTask: false,
    balance: null,
    models: {},
    inFlight: false,
    read: async (reference) => `data:${reference.id}`,
    ...world,
  };
  const record: FlowRecord = { refused: [], failed: [], login: [], handedOver: [], inFlightDuringHandOver: [] };
  const running = new Set<string>(w.inFlight ? ["n1"] : []);
  const env: FlowEnv = {
    workflowId: () => w.workflowId,
    nodeData: (nodeId) => (nodeId === "n1" ? w.data : undefined),
    references: () => w.references,
    hasUserToken: () => w.userToken,
    hasActiveTask: () => w.activeTask,
    balance: () => w.balance,
    findModel: (code) => w.models[code],
    readReference: (_workflowId, reference) => w.read(reference),
    handOver: async (request) => {
      record.handedOver.push(request);
      record.inFlightDuringHandOver.push(running.has(request.nodeId));
    },
    refuse: (message) => void record.refused.push(message),
    fail: (error, fallback) => void record.failed.push(error instanceof Error ? error.message : fallback),
    openLogin: (kind) => void record.login.push(kind),
    inFlight: { has: (id) => running.has(id), add: (id) => void running.add(id), delete: (id) => void running.delete(id) },
  };
  return { env, record, inFlightNow: () => running.has("n1") };
}

export function reference(id: string, type: Reference["type"], extra: Partial<Reference> = {}): Reference {
  return {
    id,
    label: id,
    type,
    title: "",
    node: { id, type, position: { x: 0, y: 0 }, data: {} },
    media: { md5: `${id}-md5`, ext: type === "image" ? "png" : "mp4" },
    edgeId: `e-${id}`,
    overLimit: false,
    ...extra,
  };
}

type CustomRecord = NonNullable<ModelChoice["customRecord"]>;

/** A model choice: a backend record with the schema, or a custom model. */
export function modelChoice(
  kind: GenerationKind,
  model: { paramsJson?: string; kinds?: string[]; custom?: Partial<CustomRecord>; offline?: boolean } = {},
): ModelChoice {
  const id = model.custom ? "my-model" : "m1";
  const paramsJson = model.paramsJson ?? "[]";
  const customRecord: CustomRecord | undefined = model.custom && {
    id,
    name: "mine",
    type: MEDIA_TYPE_OF[kind],
    kinds: [],
    enabled: true,
    createTime: "",
    updateTime: "",
    vars: [],
    paramsJson,
    multiImage: false,
    pollIntervalSec: 5,
    createTaskCode: "",
    getResultCode: "",
    ...model.custom,
  };
  const backendRecord: ModelRecord | undefined = customRecord
    ? undefined
    : { code: id, type: MEDIA_TYPE_OF[kind], enabled: true, paramsJson, kinds: model.kinds ?? [] };
  return {
    kind,
    mode: undefined,
    options: [],
    storedId: id,
    effectiveId: id,
    selected: undefined,
    offline: model.offline ? { id, name: id, logo: null } : null,
    backendRecord,
    customRecord,
  };
}
