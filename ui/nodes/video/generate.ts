// The video panel's generate flow: its checks in order (custom models skip the login and the
// required fields), the request with the references grouped by kind, and the hand-over.

import type { ModelRecord } from "@/backend";
import { OFFLINE_MODEL_MESSAGE, referenceLimits, rewritePromptForRequest } from "../generation";
import {
  ACTIVE_TASK_MESSAGE,
  busyStop,
  endWith,
  firstStop,
  isBlank,
  limitSourcesOf,
  NO_WORKFLOW_MESSAGE,
  overLimitStop,
  pageFlowEnv,
  sendWithReferences,
  stopFor,
  stopIf,
  storedPrompt,
  type FlowEnv,
  type GenerateInput,
} from "../generation/flow";
import { declaredKinds, isPromptRequired, modeAndKindRefusal, referenceCounts, requiredFieldRefusal } from "./model/generationChecks";
import { videoModeOf, type VideoMode } from "./model/modes";

const MEDIA_KEYS = { image: "images", video: "videos", audio: "audios" } as const;

const namesModes = (backend: ModelRecord | undefined) => Array.isArray(backend?.kinds) && backend.kinds.length > 0;

export function videoRequestParams(
  prompt: string,
  mode: VideoMode,
  backend: ModelRecord | undefined,
  values: Readonly<Record<string, string>>,
  media: readonly { type: string; url: string }[],
): Record<string, unknown> {
  const params: Record<string, unknown> = { prompt: rewritePromptForRequest(prompt), ...values };
  for (const [type, key] of Object.entries(MEDIA_KEYS)) {
    const urls = media.filter((entry) => entry.type === type).map((entry) => entry.url);
    if (urls.length > 0) params[key] = urls;
  }
  if (namesModes(backend)) params.kind = mode;
  return params;
}

export async function generateVideo(input: GenerateInput, env: FlowEnv = pageFlowEnv): Promise<void> {
  const { nodeId, choice } = input;
  const data = env.nodeData(nodeId);
  if (!data) return;
  const mode = videoModeOf(data);
  const workflowId = env.workflowId();
  const prompt = storedPrompt(data);
  const custom = choice.customRecord !== undefined;
  const backend = choice.backendRecord;
  const references = env.references(nodeId, "video", referenceLimits("video", limitSourcesOf(choice)));
  const counts = referenceCounts(references);
  const stop = firstStop([
    () => busyStop(env, nodeId, data),
    () => stopIf(isBlank(prompt) && isPromptRequired(backend), "请先输入视频提示词"),
    () => stopIf(choice.offline !== null, OFFLINE_MODEL_MESSAGE),
    () => stopIf(workflowId === "", NO_WORKFLOW_MESSAGE),
    // The user's own models run without an account.
    () => (custom || env.hasUserToken() ? null : "login"),
    () => stopIf(env.hasActiveTask(workflowId, nodeId), ACTIVE_TASK_MESSAGE),
    () => stopFor(modeAndKindRefusal(mode, counts, declaredKinds(backend))),
    () => stopFor(requiredFieldRefusal(backend, counts, prompt)),
    () => overLimitStop(references),
  ]);
  if (stop !== null) return endWith(env, "video", stop);
  await sendWithReferences(env, nodeId, workflowId, references, (urls) => ({
    kind: "video",
    workflowId,
    nodeId,
    model: choice.effectiveId,
    customModel: choice.customRecord,
    params: videoRequestParams(
      prompt,
      mode,
      backend,
      input.values,
      references.map((reference, index) => ({ type: reference.type, url: urls[index]! })),
    ),
  }));
}
