// The page's side of the generate flows: the canvas store, the session, the task manager, the
// stored files and the panel's hand-over.

import { canvasStore, pageMediaRegisters } from "@/canvas";
import { findModelByCode, getBalance, getTokens, nodeHasActiveTask } from "@/backend";
import { handOverGeneration, nodeReferences, openLoginPrompt, showGenerationError, type Reference } from "../..";
import type { FlowEnv } from "../flowSteps";
import type { ReferenceMediaKind } from "../model/referenceData";
import { inFlight } from "../store/inFlight";
import { readReferenceData } from "./readReference";

function readStoredReference(workflowId: string, reference: Reference): Promise<string> {
  const kind = reference.type as ReferenceMediaKind;
  const register = pageMediaRegisters[kind];
  const media = reference.media;
  const url = media ? register.getUrl(workflowId, media.md5) : null;
  const size = media ? (media.size ?? register.getMeta(workflowId, media.md5)?.size) : null;
  return readReferenceData({ label: reference.label, kind, url, size });
}

export const pageFlowEnv: FlowEnv = {
  workflowId: () => canvasStore.getState().workflowId ?? "",
  nodeData: (nodeId) => canvasStore.getState().nodes.find((node) => node.id === nodeId)?.data,
  references: (nodeId, panel, limits) => nodeReferences(canvasStore.getState(), nodeId, panel, limits),
  hasUserToken: () => Boolean(getTokens().userToken),
  hasActiveTask: (workflowId, nodeId) => nodeHasActiveTask(workflowId, nodeId),
  balance: getBalance,
  findModel: findModelByCode,
  readReference: readStoredReference,
  handOver: handOverGeneration,
  refuse: (message) => showGenerationError(message, message),
  fail: showGenerationError,
  openLogin: openLoginPrompt,
  inFlight,
};
