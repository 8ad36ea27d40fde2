// What the generate flows of the media nodes read and do, as one set of operations (the page's in
// wiring/pageFlowEnv.ts), and the steps they share.

import type { NodeData } from "@/canvas";
import type { ModelRecord } from "@/backend";
import type { GenerationKind, HandOverRequest, ModelChoice, Reference, ReferenceLimits, ReferencePanel } from "..";
import type { FlowStop } from "./model/flowStop";
import type { InFlightGuard } from "./store/inFlight";

/** What a panel's generate button hands its node's flow. */
export interface GenerateInput {
  nodeId: string;
  choice: ModelChoice;
  /** The panel's current values (on the image panel, the count included). */
  values: Readonly<Record<string, string>>;
}

export interface FlowEnv {
  /** The workflow open in the page; empty when none is. */
  workflowId(): string;
  nodeData(nodeId: string): NodeData | undefined;
  /** The node's ordered references, over-limit marked. */
  references(nodeId: string, panel: ReferencePanel, limits: ReferenceLimits): Reference[];
  hasUserToken(): boolean;
  hasActiveTask(workflowId: string, nodeId: string): boolean;
  balance(): number | null;
  findModel(code: string): ModelRecord | undefined;
  /** The reference's file as a data address, or its kind's placeholder. */
  readReference(workflowId: string, reference: Reference): Promise<string>;
  handOver(request: HandOverRequest): Promise<void>;
  /** A persistent message. */
  refuse(message: string): void;
  fail(error: unknown, fallback: string): void;
  openLogin(kind: GenerationKind): void;
  inFlight: InFlightGuard;
}

export function endWith(env: FlowEnv, kind: GenerationKind, stop: FlowStop): void {
  if (stop === "login") env.openLogin(kind);
  else if (stop !== "silent") env.refuse(stop.message);
}

/** A second click while the node generates, or while an earlier run is still under way, does nothing. */
export const busyStop = (env: FlowEnv, nodeId: string, data: NodeData): FlowStop | null =>
  data.generating === true || env.inFlight.has(nodeId) ? "silent" : null;

export const storedPrompt = (data: NodeData | undefined): string => (typeof data?.prompt === "string" ? data.prompt : "");

export const isBlank = (text: string): boolean => text.trim() === "";

/**
 * Marks the node in flight, reads its references concurrently, and hands the request over; the mark
 * is cleared when the hand-over settles, or at once when reading fails.
 */
export async function sendWithReferences(
  env: FlowEnv,
  nodeId: string,
  workflowId: string,
  references: readonly Reference[],
  request: (media: string[]) => HandOverRequest,
): Promise<void> {
  env.inFlight.add(nodeId);
  try {
    let media: string[];
    try {
      media = await Promise.all(references.map((reference) => env.readReference(workflowId, reference)));
    } catch (error) {
      env.fail(error, "生成失败");
      return;
    }
    await env.handOver(request(media));
  } finally {
    env.inFlight.delete(nodeId);
  }
}
