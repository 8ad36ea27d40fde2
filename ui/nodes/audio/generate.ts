// The audio panel's generate flow: no references, no in-flight mark of its own (the click throttle
// and `generating` stand in for it), and no login for the user's own models.

import { OFFLINE_MODEL_MESSAGE, rewritePromptForRequest } from "../generation";
import { ACTIVE_TASK_MESSAGE, endWith, firstStop, isBlank, pageFlowEnv, stopIf, storedPrompt, type FlowEnv, type GenerateInput } from "../generation/flow";

export async function generateAudio(input: GenerateInput, env: FlowEnv = pageFlowEnv): Promise<void> {
  const { nodeId, choice } = input;
  const data = env.nodeData(nodeId);
  if (!data) return;
  const workflowId = env.workflowId();
  const prompt = storedPrompt(data);
  const custom = choice.customRecord !== undefined;
  const stop = firstStop([
    () => stopIf(isBlank(prompt), "请先输入音频提示词"),
    () => (data.generating === true ? "silent" : null),
    () => stopIf(workflowId === "", "未在画布上下文中，无法生成音频"),
    () => stopIf(choice.offline !== null, OFFLINE_MODEL_MESSAGE),
    () => (custom || env.hasUserToken() ? null : "login"),
    () => stopIf(env.hasActiveTask(workflowId, nodeId), ACTIVE_TASK_MESSAGE),
  ]);
  if (stop !== null) return endWith(env, "audio", stop);
  await env.handOver({
    kind: "audio",
    workflowId,
    nodeId,
    model: choice.effectiveId,
    customModel: choice.customRecord,
    params: { prompt: rewritePromptForRequest(prompt), ...input.values },
    fallback: "音频生成失败",
  });
}
