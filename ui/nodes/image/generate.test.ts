import { describe, expect, it } from "vitest";
import { ReferenceTooLargeError } from "../generation/flow";
import { fakeFlowEnv, modelChoice, reference, type FlowWorld } from "../generation/flow/testSupport";
import { countOption, generateImage, imageRequestParams } from "./generate";

const N_FIELD = (...values: string[]) => JSON.stringify([{ key: "n", options: values.map((value) => ({ value })) }]);
const backend = modelChoice("image", { paramsJson: N_FIELD("1", "2", "4") });
const withoutN = modelChoice("image");
const singleCustom = modelChoice("image", { custom: { multiImage: false } });
const priced = { m1: { code: "m1", type: "IMAGE", enabled: true, billingMode: "PER_CALL", inputPrice: 4, paramsJson: "[]" } };

async function run(world: Partial<FlowWorld>, choice = backend, values: Record<string, string> = {}) {
  const fake = fakeFlowEnv(world);
  await generateImage({ nodeId: "n1", choice, values }, fake.env);
  return fake;
}

describe("image generate checks, first that applies", () => {
  it.each<[string, Partial<FlowWorld>, ReturnType<typeof modelChoice>, { refused?: string; login?: boolean; sent: boolean }]>([
    ["generating: nothing", { data: { prompt: "猫", generating: true } }, backend, { sent: false }],
    ["a run in flight: nothing", { inFlight: true }, backend, { sent: false }],
    ["blank prompt before the login", { data: { prompt: "  " }, userToken: false }, backend, { refused: "请先输入图片提示词", sent: false }],
    ["no user token: login, also for a custom model", { userToken: false, workflowId: "" }, singleCustom, { login: true, sent: false }],
    ["no workflow", { workflowId: "" }, backend, { refused: "缺少工作流上下文，无法生成", sent: false }],
    ["a task running for the node", { activeTask: true }, backend, { refused: "该节点已有正在进行的生成任务", sent: false }],
    ["offline model", {}, modelChoice("image", { offline: true }), { refused: "原模型已下线，请重新选择", sent: false }],
    ["several images from a model without n", { data: { prompt: "猫", count: "2张" } }, withoutN, { refused: "该模型不支持一次生成多张", sent: false }],
    ["a custom model without multiImage makes one", { data: { prompt: "猫", count: "4张" } }, singleCustom, { sent: true }],
    [
      "not enough power for the count",
      { data: { prompt: "猫", count: "2张" }, balance: 5, models: priced },
      modelChoice("image", { paramsJson: N_FIELD("1", "2") }),
      { refused: "电量不足：当前余额 5 🔋，本次需要 8 🔋", sent: false },
    ],
    ["unknown balance: not checked", { balance: null, models: priced }, backend, { sent: true }],
    ["references over the limit: silent", { references: [reference("a", "image"), reference("b", "image", { overLimit: true })] }, backend, { sent: false }],
  ])("%s", async (_name, world, choice, expected) => {
    const { record, inFlightNow } = await run(world, choice);
    expect(record.refused).toEqual(expected.refused ? [expected.refused] : []);
    expect(record.login).toEqual(expected.login ? ["image"] : []);
    expect(record.handedOver.length).toBe(expected.sent ? 1 : 0);
    if (!world.inFlight) expect(inFlightNow()).toBe(false);
  });
});

describe("the n option for a count", () => {
  it.each<[string[], number, string]>([
    [["1", "2", "4"], 4, "4"],
    [["1", "2"], 4, "2"],
    [["1", "3", "6"], 4, "3"],
    [["2", "4"], 1, "2"],
    [["一张", "两张"], 2, "一张"],
  ])("options %j, count %d: %s", (values, count, expected) => {
    expect(countOption(values.map((value) => ({ value, label: value })), count)).toBe(expected);
  });
});

describe("image request", () => {
  it("a backend model: values, the n option, images only with references; the prompt rewritten", () => {
    const values = { size: "1024", quality: "high" };
    expect(imageRequestParams(" @图1 和 @图片2 ", backend, "2张", values, [])).toEqual({ prompt: "「图1」 和 「图2」", size: "1024", quality: "high", n: "2" });
    expect(imageRequestParams("猫", withoutN, "1张", {}, ["data:a"])).toEqual({ prompt: "猫", images: ["data:a"] });
  });

  it("a custom model: the count number and text, and always a list of images", () => {
    const custom = modelChoice("image", { custom: { multiImage: true } });
    expect(imageRequestParams("猫", custom, "4张", { style: "ink" }, [])).toEqual({ prompt: "猫", n: 4, count: "4张", style: "ink", images: [] });
  });

  it("hands over the effective model with the images in reference order, in flight until it settles", async () => {
    const references = [reference("b", "image"), reference("a", "image")];
    const { record, inFlightNow } = await run({ references, data: { prompt: "猫", count: "2张" } }, backend, { count: "2张", size: "1024" });
    expect(record.handedOver).toEqual([
      expect.objectContaining({ kind: "image", workflowId: "wf-1", nodeId: "n1", model: "m1", customModel: undefined, params: { prompt: "猫", size: "1024", n: "2", images: ["data:b", "data:a"] } }),
    ]);
    expect(record.inFlightDuringHandOver).toEqual([true]);
    expect(inFlightNow()).toBe(false);
  });

  it("a reference too large to send stops with its name, nothing handed over", async () => {
    const read = async (ref: ReturnType<typeof reference>) => {
      if (ref.id === "big") throw new ReferenceTooLargeError("图片2");
      return "data:small";
    };
    const { record, inFlightNow } = await run({ references: [reference("small", "image"), reference("big", "image")], read });
    expect(record.failed).toEqual([expect.stringContaining("@图片2")]);
    expect(record.handedOver).toEqual([]);
    expect(inFlightNow()).toBe(false);
  });
});
