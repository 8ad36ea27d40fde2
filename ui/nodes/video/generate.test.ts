import { describe, expect, it } from "vitest";
import { fakeFlowEnv, modelChoice, reference, type FlowWorld } from "../generation/flow/testSupport";
import { generateVideo } from "./generate";
import { declaredKinds, isPromptRequired, modeAndKindRefusal, requiredFieldRefusal, rejectedReferences } from "./model/generationChecks";
import { modeRefusal, videoModeOf, type ReferenceCounts, type VideoMode } from "./model/modes";

const counts = (image: number, video: number, audio: number): ReferenceCounts => ({ image, video, audio });
const schema = (...fields: object[]) => JSON.stringify(fields);
const backendWith = (...fields: object[]) => modelChoice("video", { paramsJson: schema(...fields) }).backendRecord;

describe("video modes", () => {
  it.each<[VideoMode, ReferenceCounts, string | null]>([
    ["text", counts(0, 0, 0), null],
    ["text", counts(0, 0, 1), "文生视频不带素材：请切到首帧尾帧或全能参考"],
    ["frames", counts(0, 0, 0), "首帧尾帧需要 1~2 张图（第 1 张首帧、第 2 张尾帧），当前 0 张"],
    ["frames", counts(3, 1, 0), "首帧尾帧需要 1~2 张图（第 1 张首帧、第 2 张尾帧），当前 3 张"],
    ["frames", counts(2, 0, 1), "首帧尾帧不带参考视频/音频：请切到全能参考"],
    ["frames", counts(2, 0, 0), null],
    ["reference", counts(0, 0, 0), "全能参考至少需要一个素材：图片/视频/音频"],
    ["reference", counts(0, 0, 1), null],
    ["extend", counts(2, 0, 0), "视频延长需要至少 1 条源视频"],
    ["extend", counts(0, 3, 1), null],
    ["upscale", counts(0, 2, 0), "视频超分需要 1 条源视频，当前 2 条"],
    ["upscale", counts(0, 1, 1), "视频超分只处理画面，不接受参考音频"],
    ["upscale", counts(1, 1, 0), null],
  ])("%s with %j", (mode, given, expected) => {
    expect(modeRefusal(mode, given)).toBe(expected);
  });

  it("a missing or unknown kind is the default mode", () => {
    expect([videoModeOf({}), videoModeOf({ kind: "image" }), videoModeOf({ kind: "upscale" })]).toEqual(["reference", "reference", "upscale"]);
  });

  it("undeclared kinds come first, in the order images, videos, audios", () => {
    const declared = declaredKinds(backendWith({ key: "images", array: true }));
    expect(modeAndKindRefusal("text", counts(1, 1, 1), declared)).toBe("当前模型不支持参考视频，请移除这类素材");
    expect(modeAndKindRefusal("frames", counts(3, 0, 0), declared)).toMatch(/当前 3 张$/);
    expect(modeAndKindRefusal("upscale", counts(0, 1, 1), null)).toBe("视频超分只处理画面，不接受参考音频");
  });

  it.each<[string, VideoMode, Set<string> | null, string[], boolean[]]>([
    ["frames: videos, audios and images from the third", "frames", null, ["image", "video", "image", "image", "audio"], [false, true, false, true, true]],
    ["upscale: audios and videos from the second", "upscale", null, ["video", "audio", "video", "image"], [false, true, true, false]],
    ["text: every reference", "text", null, ["image", "video"], [true, true]],
    ["kinds the model does not declare", "reference", new Set(["image"]), ["image", "audio", "video"], [false, true, true]],
  ])("framed in red, %s", (_name, mode, declared, types, expected) => {
    const references = types.map((type, index) => reference(`r${index}`, type as "image"));
    const rejected = rejectedReferences(references, mode, declared as Set<"image"> | null);
    expect(references.map((entry) => rejected.has(entry.id))).toEqual(expected);
  });
});

describe("required fields of a backend model", () => {
  it.each<[string, object[], ReferenceCounts, string, string | null]>([
    ["a list field without references", [{ key: "images", name: " 首帧图 ", required: true }], counts(0, 1, 0), "x", "缺少首帧图（必填）：请在上游连接参考图片"],
    ["a list field with references", [{ key: "videos", name: "源视频", required: true }], counts(0, 1, 0), "x", null],
    ["a blank prompt", [{ key: "prompt", desc: "提示词：描述画面", required: true }], counts(0, 0, 0), " ", "请先填写提示词（必填）"],
    ["a field without an entry on the node", [{ key: "seed_text", required: true }], counts(0, 0, 0), "x", "缺少seed_text（必填）：当前界面没有该参数的填写入口"],
    ["a required field with options is filled by the picker", [{ key: "ratio", required: true, options: [{ value: "16:9" }] }], counts(0, 0, 0), "x", null],
    [
      "the first failing field in schema order",
      [{ key: "audios", desc: "配乐，可选", required: false }, { key: "duration", required: true, min: 1, max: 5 }, { key: "audios", desc: "配乐。必填", required: true }],
      counts(0, 0, 0),
      "x",
      "缺少配乐（必填）：请在上游连接参考音频",
    ],
  ])("%s", (_name, fields, given, prompt, expected) => {
    expect(requiredFieldRefusal(backendWith(...fields), given, prompt)).toBe(expected);
  });

  it.each<[string, ReturnType<typeof backendWith>, boolean]>([
    ["no backend record (a custom model)", undefined, true],
    ["a schema without a prompt field", backendWith({ key: "ratio" }), true],
    ["a prompt field that is not required", backendWith({ key: "prompt", required: false }), false],
    ["a required prompt field", backendWith({ key: "prompt", required: true }), true],
  ])("prompt required: %s", (_name, backend, expected) => {
    expect(isPromptRequired(backend)).toBe(expected);
  });
});

describe("video generate flow", () => {
  const backend = modelChoice("video", { paramsJson: schema({ key: "images" }, { key: "videos" }, { key: "audios" }), kinds: ["reference", "text"] });
  const custom = modelChoice("video", { custom: {} });
  const oneImage = [reference("i1", "image")];

  async function run(world: Partial<FlowWorld>, choice = backend, values: Record<string, string> = {}) {
    const fake = fakeFlowEnv({ references: oneImage, ...world });
    await generateVideo({ nodeId: "n1", choice, values }, fake.env);
    return fake;
  }

  it.each<[string, Partial<FlowWorld>, ReturnType<typeof modelChoice>, { refused?: string; login?: boolean; sent: boolean }]>([
    ["generating: nothing", { data: { prompt: "猫", generating: true } }, backend, { sent: false }],
    ["blank required prompt before offline", { data: { prompt: "" } }, modelChoice("video", { offline: true }), { refused: "请先输入视频提示词", sent: false }],
    ["blank prompt that the model does not require", { data: { prompt: "" } }, modelChoice("video", { paramsJson: schema({ key: "prompt", required: false }, { key: "images" }) }), { sent: true }],
    ["offline before the workflow", { workflowId: "" }, modelChoice("video", { offline: true }), { refused: "原模型已下线，请重新选择", sent: false }],
    ["backend without a user token: login", { userToken: false }, backend, { login: true, sent: false }],
    ["custom without a user token: generates", { userToken: false }, custom, { sent: true }],
    ["custom without a workflow", { workflowId: "", userToken: false }, custom, { refused: "缺少工作流上下文，无法生成", sent: false }],
    ["a task running for the node", { activeTask: true }, custom, { refused: "该节点已有正在进行的生成任务", sent: false }],
    ["the mode's requirement", { data: { prompt: "猫", kind: "text" } }, custom, { refused: "文生视频不带素材：请切到首帧尾帧或全能参考", sent: false }],
    ["an undeclared kind", { references: [reference("a1", "audio")] }, modelChoice("video", { paramsJson: schema({ key: "images" }) }), { refused: "当前模型不支持参考音频，请移除这类素材", sent: false }],
    ["a missing required field (backend)", {}, modelChoice("video", { paramsJson: schema({ key: "images" }, { key: "mask", required: true }) }), { refused: "缺少mask（必填）：当前界面没有该参数的填写入口", sent: false }],
    ["a required field of a custom model is not checked", {}, modelChoice("video", { custom: { paramsJson: schema({ key: "mask", required: true }) } }), { sent: true }],
    ["references over the limit: silent", { references: [reference("i1", "image", { overLimit: true })] }, backend, { sent: false }],
  ])("%s", async (_name, world, choice, expected) => {
    const { record, inFlightNow } = await run(world, choice);
    expect(record.refused).toEqual(expected.refused ? [expected.refused] : []);
    expect(record.login).toEqual(expected.login ? ["video"] : []);
    expect(record.handedOver.length).toBe(expected.sent ? 1 : 0);
    expect(inFlightNow()).toBe(false);
  });

  it("sends the media grouped by kind in reference order, with the mode for a model that names modes", async () => {
    const references = [reference("i1", "image"), reference("v1", "video"), reference("i2", "image")];
    const { record } = await run({ references, data: { prompt: "让 @图片2 动起来" } }, backend, { duration: "5" });
    expect(record.handedOver[0]!.params).toEqual({ prompt: "让 「图2」 动起来", duration: "5", images: ["data:i1", "data:i2"], videos: ["data:v1"], kind: "reference" });
    expect(record.inFlightDuringHandOver).toEqual([true]);
  });

  it("a custom model gets no mode and its record", async () => {
    const { record } = await run({}, custom);
    expect(record.handedOver[0]).toEqual(expect.objectContaining({ model: "my-model", customModel: custom.customRecord }));
    expect(record.handedOver[0]!.params).not.toHaveProperty("kind");
  });
});
