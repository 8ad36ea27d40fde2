// The image panel's generate flow: its checks in order, the request with the reference images,
// and the hand-over to the task manager.

import type { NodeData } from "@/canvas";
import { parseParamFields, totalPrice, type ParamOption } from "@/backend";
import { COUNT_KEY, countNumber, OFFLINE_MODEL_MESSAGE, referenceLimits, rewritePromptForRequest, type ModelChoice } from "../generation";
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
  stopIf,
  storedPrompt,
  type FlowEnv,
  type FlowStop,
  type GenerateInput,
} from "../generation/flow";

const SINGLE = "1张";

/** One image for a custom model that makes one at a time, else the node's count. */
export function requestedCount(data: NodeData, choice: Pick<ModelChoice, "customRecord">): string {
  if (choice.customRecord && !choice.customRecord.multiImage) return SINGLE;
  return typeof data.count === "string" ? data.count : SINGLE;
}

/** The backend model's "n" options, when its schema has such a field with options. */
function countOptions(choice: Pick<ModelChoice, "backendRecord">): ParamOption[] | null {
  const field = parseParamFields(choice.backendRecord?.paramsJson).find((entry) => entry.key === "n");
  return field && field.options.length > 0 ? field.options : null;
}

/** The "n" option for a count: the exact one, else the largest below it, else the smallest, else the first. */
export function countOption(options: readonly ParamOption[], count: number): string {
  const numeric = options.map((option) => option.value).filter((value) => value.trim() !== "" && Number.isFinite(Number(value)));
  const exact = numeric.find((value) => value === String(count));
  if (exact !== undefined) return exact;
  const byNumber = [...numeric].sort((a, b) => Number(a) - Number(b));
  return byNumber.filter((value) => Number(value) <= count).at(-1) ?? byNumber[0] ?? options[0]!.value;
}

function withoutCount(values: Readonly<Record<string, string>>): Record<string, string> {
  const { [COUNT_KEY]: _count, ...rest } = values;
  return rest;
}

export function imageRequestParams(
  prompt: string,
  choice: Pick<ModelChoice, "backendRecord" | "customRecord">,
  count: string,
  values: Readonly<Record<string, string>>,
  images: readonly string[],
): Record<string, unknown> {
  const rewritten = rewritePromptForRequest(prompt);
  if (choice.customRecord) return { prompt: rewritten, n: countNumber(count), count, ...values, images: [...images] };
  const params: Record<string, unknown> = { prompt: rewritten, ...values };
  const options = countOptions(choice);
  if (options) params.n = countOption(options, countNumber(count));
  if (images.length > 0) params.images = [...images];
  return params;
}

function powerStop(env: FlowEnv, choice: ModelChoice, values: Record<string, string>, count: string): FlowStop | null {
  const model = choice.customRecord ? undefined : env.findModel(choice.effectiveId);
  const price = model ? totalPrice(model, values, countNumber(count)) : 0;
  const balance = env.balance();
  if (price <= 0 || balance === null || balance >= price) return null;
  return { message: `电量不足：当前余额 ${balance} 🔋，本次需要 ${price} 🔋` };
}

export async function generateImage(input: GenerateInput, env: FlowEnv = pageFlowEnv): Promise<void> {
  const { nodeId, choice } = input;
  const data = env.nodeData(nodeId);
  if (!data) return;
  const workflowId = env.workflowId();
  const prompt = storedPrompt(data);
  const count = requestedCount(data, choice);
  const values = withoutCount(input.values);
  const references = env.references(nodeId, "image", referenceLimits("image", limitSourcesOf(choice)));
  const stop = firstStop([
    () => busyStop(env, nodeId, data),
    () => stopIf(isBlank(prompt), "请先输入图片提示词"),
    () => (env.hasUserToken() ? null : "login"),
    () => stopIf(workflowId === "", NO_WORKFLOW_MESSAGE),
    () => stopIf(env.hasActiveTask(workflowId, nodeId), ACTIVE_TASK_MESSAGE),
    () => stopIf(choice.offline !== null, OFFLINE_MODEL_MESSAGE),
    () => stopIf(countNumber(count) > 1 && !choice.customRecord && !countOptions(choice), "该模型不支持一次生成多张"),
    () => powerStop(env, choice, values, count),
    () => overLimitStop(references),
  ]);
  if (stop !== null) return endWith(env, "image", stop);
  await sendWithReferences(env, nodeId, workflowId, references, (images) => ({
    kind: "image",
    workflowId,
    nodeId,
    model: choice.effectiveId,
    customModel: choice.customRecord,
    params: imageRequestParams(prompt, choice, count, values, images),
  }));
}
