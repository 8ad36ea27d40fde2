import { ApiError, type ModelOption } from "@/backend";
import { customSubmitAnswer, loginPromptMessage, needsLogin } from "./handOverRules";
import { effectiveModelId, modelChangePatch, offlineModel, type OfflineModel } from "./modelChoice";

const option = (id: string): ModelOption => ({ id, name: id.toUpperCase(), description: "", logo: { kind: "text", text: "A", color: "#fff" } });

describe("the effective model", () => {
  it.each<[string, string[], string | undefined, string]>([
    ["the stored model while offered", ["a", "b"], "b", "b"],
    ["the first offered model otherwise", ["a", "b"], "gone", "a"],
    ["the first offered model without a stored one", ["a", "b"], undefined, "a"],
    ["the default when nothing is offered", [], "gone", "gpt-image-2"],
  ])("%s", (_case, ids, stored, effective) => {
    expect(effectiveModelId("image", ids.map(option), stored)).toBe(effective);
  });
});

describe("the offline model", () => {
  const cache = new Map<string, OfflineModel>([["old", { id: "old", name: "旧模型", logo: { kind: "img", src: "data:x", alt: "旧模型" } }]]);
  const cached = (id: string) => cache.get(id);

  it.each<[string, boolean, string | undefined, OfflineModel | null]>([
    ["none before the catalogue loads", false, "old", null],
    ["none without a stored model", true, undefined, null],
    ["none while offered in some mode", true, "a", null],
    ["the cached name and logo", true, "old", cache.get("old")!],
    ["the bare id without a cache entry", true, "lost", { id: "lost", name: "lost", logo: null }],
  ])("%s", (_case, loaded, stored, expected) => {
    expect(offlineModel(loaded, stored, [option("a")], cached)).toEqual(expected);
  });
});

it.each<[string | undefined, string, object]>([
  ["a", "a", { modelId: "a" }],
  ["a", "b", { modelId: "b", params: undefined }],
  [undefined, "a", { modelId: "a", params: undefined }],
])("picking %j after %j writes %j", (stored, picked, patch) => {
  expect(modelChangePatch(stored, picked)).toStrictEqual(patch);
});

describe("hand-over decisions", () => {
  it.each<[string, unknown, string | undefined, boolean]>([
    ["a paused task", new Error("x"), "paused", true],
    ["not logged in", new ApiError("请先登录", 401, "", 40100), "failed", true],
    ["an invalid token", new ApiError("令牌失效", 401, "", 40101), undefined, true],
    ["access denied", new ApiError("无权访问", 403, "", 40300), "failed", true],
    ["insufficient balance", new ApiError("余额不足", 402, "", 40201), "failed", false],
    ["any other failure", new Error("boom"), "failed", false],
  ])("%s asks for login: %s", (_case, error, phase, login) => {
    expect(needsLogin(error, phase)).toBe(login);
  });

  it.each<[object, object]>([
    [{ taskId: "t1" }, { taskId: "t1" }],
    [{ taskId: "t1", urls: [] }, { taskId: "t1" }],
    [{ urls: ["https://a/1.png", ""] }, { taskId: "", urls: ["https://a/1.png"] }],
    [{ taskId: "t1", urls: ["https://a/1.png"] }, { taskId: "t1", urls: ["https://a/1.png"] }],
  ])("a custom answer %j submits as %j", (answer, submitted) => {
    expect(customSubmitAnswer(answer)).toEqual(submitted);
  });

  it("refuses a custom answer with neither task id nor results", () => {
    expect(() => customSubmitAnswer({ taskId: "", urls: [] })).toThrow(
      "创建任务的代码没有返回任务号（extractor 应返回字符串或 { taskId }，见设置页模版）",
    );
  });

  it.each([
    ["image", "当前未登录。登录后即可使用 AI 生成图片。"],
    ["video", "当前未登录。登录后即可使用 AI 生成视频。"],
    ["audio", "当前未登录。登录后即可使用 AI 生成音频。"],
  ] as const)("words the login prompt for %s", (kind, text) => {
    expect(loginPromptMessage(kind)).toBe(text);
  });
});
