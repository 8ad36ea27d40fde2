import { describe, expect, it } from "vitest";
import { fakeFlowEnv, modelChoice, type FlowWorld } from "../generation/flow/testSupport";
import { generateAudio } from "./generate";

const backend = modelChoice("audio");
const custom = modelChoice("audio", { custom: {} });

describe("audio generate flow", () => {
  it.each<[string, Partial<FlowWorld>, ReturnType<typeof modelChoice>, { refused?: string; login?: boolean; sent: boolean }]>([
    ["blank prompt, even while generating", { data: { prompt: " ", generating: true } }, backend, { refused: "请先输入音频提示词", sent: false }],
    ["generating: nothing", { data: { prompt: "雨声", generating: true } }, backend, { sent: false }],
    ["no workflow, before the offline model", { workflowId: "" }, modelChoice("audio", { offline: true }), { refused: "未在画布上下文中，无法生成音频", sent: false }],
    ["offline model", {}, modelChoice("audio", { offline: true }), { refused: "原模型已下线，请重新选择", sent: false }],
    ["backend without a user token: login before the task check", { userToken: false, activeTask: true }, backend, { login: true, sent: false }],
    ["custom without a user token: generates", { userToken: false }, custom, { sent: true }],
    ["a task running for the node", { activeTask: true }, custom, { refused: "该节点已有正在进行的生成任务", sent: false }],
  ])("%s", async (_name, world, choice, expected) => {
    const { env, record } = fakeFlowEnv(world);
    await generateAudio({ nodeId: "n1", choice, values: {} }, env);
    expect(record.refused).toEqual(expected.refused ? [expected.refused] : []);
    expect(record.login).toEqual(expected.login ? ["audio"] : []);
    expect(record.handedOver.length).toBe(expected.sent ? 1 : 0);
  });

  it("sends the rewritten prompt and the current values, failing with its own fallback", async () => {
    const { env, record } = fakeFlowEnv({ data: { prompt: " 像 @音频1 那样 " } });
    await generateAudio({ nodeId: "n1", choice: backend, values: { duration: "30", style: "jazz" } }, env);
    expect(record.handedOver).toEqual([
      expect.objectContaining({ kind: "audio", model: "m1", params: { prompt: "像 「音频1」 那样", duration: "30", style: "jazz" }, fallback: "音频生成失败" }),
    ]);
  });
});
