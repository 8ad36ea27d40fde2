import { normalizeCustomModels, type CustomModel } from "@/persistence";
import {
  changeType,
  definitionKeys,
  deleteVar,
  newModel,
  nameProblem,
  parsePollInterval,
  renameVar,
  setDefinitionValue,
  toggleKind,
  withLimit,
} from "./modelRecord";
import { markedLines, syntaxErrorLine } from "./syntaxLines";
import { templatesOf } from "./templates";
import { answerResult, statusLine, testVariables } from "./testRun";
import { validateParamsJson } from "./validation";

const NOW = "2026-01-01T00:00:00.000Z";
const model = (fields: Partial<CustomModel> = {}): CustomModel => ({ ...newModel([], "m1", NOW), ...fields });

describe("adding models", () => {
  it("names three models added to an empty list apart", () => {
    const models: CustomModel[] = [];
    for (const id of ["a", "b", "c"]) models.push(newModel(models, id, NOW));
    expect(models.map((m) => m.name)).toEqual(["未命名模型", "未命名模型 2", "未命名模型 3"]);
  });

  it("starts from the image templates and the four usual variables", () => {
    const added = newModel([], "a", NOW);
    expect(added).toMatchObject({ type: "IMAGE", enabled: true, multiImage: true, pollIntervalSec: 5, createTime: NOW, updateTime: NOW });
    expect(added.vars.map((v) => v.key)).toEqual(["baseUrl", "apiKey", "prompt", "taskId"]);
    // What is added must read back unchanged from the settings.
    expect(normalizeCustomModels([added])).toEqual([added]);
  });

  it.each([
    ["blank", "  ", "blank"],
    ["taken by another model after trimming", " 甲 ", "taken"],
    ["its own name", "乙", null],
  ])("judges a name that is %s", (_, name, problem) => {
    const models = [model({ id: "x", name: "甲" }), model({ id: "y", name: "乙" })];
    expect(nameProblem(name, models, "y")).toBe(problem);
  });
});

describe("changing the type", () => {
  it("swaps every untouched template, and only those", () => {
    const video = templatesOf("VIDEO");
    expect(changeType(model(), "VIDEO")).toMatchObject({ type: "VIDEO", ...video });
    const edited = changeType(model({ createTaskCode: "({ request: { url: 'x' } })" }), "VIDEO");
    expect(edited.paramsJson).toBe(video.paramsJson);
    expect(edited.createTaskCode).toBe("({ request: { url: 'x' } })");
    expect(edited.getResultCode).toBe(templatesOf("IMAGE").getResultCode);
  });

  it("gives every type templates whose definitions pass the check", () => {
    for (const type of ["IMAGE", "VIDEO", "AUDIO"] as const) expect(validateParamsJson(templatesOf(type).paramsJson).ok).toBe(true);
  });
});

describe("model fields", () => {
  it("refuses to switch off the last video mode and keeps the modes' order", () => {
    const video = model({ type: "VIDEO", kinds: ["upscale", "bogus"] });
    expect(toggleKind(video, "upscale")).toBeNull();
    expect(toggleKind(video, "text")!.kinds).toEqual(["text", "upscale"]);
    // No valid mode stored shows all five; switching one off keeps the other four.
    expect(toggleKind(model({ type: "VIDEO", kinds: [] }), "frames")!.kinds).toEqual(["text", "reference", "extend", "upscale"]);
  });

  it.each([
    ["3", 3],
    ["0", 0],
    ["", undefined],
    ["-1", undefined],
    ["x", undefined],
  ])("reads the limit %j as %j", (text, limit) => {
    expect(withLimit(model({ maxImages: 7 }), "maxImages", text).maxImages).toBe(limit);
  });

  it.each([
    ["1", 1],
    ["1800", 1800],
    ["0", null],
    ["1801", null],
    ["2.5", null],
    ["", null],
  ])("takes the poll interval %j as %j", (text, seconds) => {
    expect(parsePollInterval(text)).toBe(seconds);
  });

  it("keeps the rows of definition keys: no renaming, no deleting; values land on the trimmed key", () => {
    const m = model({ paramsJson: '[{"key":" size "},{"key":"images","array":true}]', vars: [{ key: "size", value: "" }, { key: "free", value: "" }] });
    expect(definitionKeys(m.paramsJson)).toEqual([{ key: "size", array: false }, { key: "images", array: true }]);
    expect(renameVar(m, 0, "other")).toBeNull();
    expect(deleteVar(m, 0)).toBeNull();
    expect(renameVar(m, 1, "renamed")!.vars[1]!.key).toBe("renamed");
    const set = setDefinitionValue(setDefinitionValue(m, "size", "1k"), "images", ["a", "b"]);
    expect(set.vars).toEqual([{ key: "size", value: "1k" }, { key: "free", value: "" }, { key: "images", value: ["a", "b"] }]);
  });
});

describe("testing a piece of code", () => {
  it("passes list keys as lists, drops empty rows and adds n = 1 for several images", () => {
    const m = model({
      paramsJson: '[{"key":"images","array":true},{"key":"videos","array":true}]',
      vars: [
        { key: "baseUrl", value: "http://x" },
        { key: "apiKey", value: "" },
        { key: "images", value: "http://a.png" },
        { key: "videos", value: ["", " "] },
      ],
    });
    expect(testVariables(m)).toEqual({
      vars: [{ key: "baseUrl", value: "http://x" }, { key: "images", value: ["http://a.png"] }],
      extra: { n: 1 },
    });
    expect(testVariables({ ...m, multiImage: false }).extra).toEqual({});
  });

  it.each([
    [{ status: 200, ok: true, extracted: "task-1" }, "HTTP 200 · 成功", "task-1"],
    [{ status: 500, ok: false, extracted: { a: 1 } }, "HTTP 500 · 非 2xx", '{\n  "a": 1\n}'],
  ])("shows %j", (answer, line, output) => {
    const result = answerResult(answer);
    expect(result).toEqual({ status: answer.status, ok: answer.ok, output });
    expect(statusLine(answer)).toBe(line);
  });
});

describe("checking a parameter definition", () => {
  it.each([
    ["blank", "  ", false, "参数定义为空，没有可校验的内容。", []],
    ["not an array", '{"key":"a"}', false, /^顶层必须是数组，例如：\[\{ "key": "size"/, []],
    ["one size group with empty options", '[{"key":"size","options":[]}]', true, "格式正确：共 1 组参数。\n第 1 项的 options 是空的，不会出现在节点面板里（只有带 options 的组才会渲染）。", []],
    [
      "a padded n without options",
      '[{"key":" n "}]',
      true,
      "格式正确：共 1 组参数。\n第 1 项的 key 是「n」，自定义模型会忽略这一组（数量由节点面板固定提供）。\n第 1 项没有 options，不会出现在节点面板里（只有带 options 的组才会渲染）。",
      [],
    ],
    [
      "errors before warnings, items once each",
      '[{"key":"a","options":[1]},"x",{"key":"a","options":"y"},{"options":[{"value":""}]}]',
      false,
      [
        "第 1 项的 options[0] 不是对象。",
        "第 2 项不是对象。",
        "第 3 项的 options 必须是数组。",
        "第 4 项缺少 key（必须是非空字符串）。",
        "第 4 项的 options[0] 缺少 value（必须是非空字符串）。",
        "第 3 项的 key「a」与前面重复，面板里两组的选中状态会互相串。",
      ].join("\n"),
      [0, 1, 2, 3],
    ],
  ])("%s", (_, text, ok, message, items) => {
    const result = validateParamsJson(text);
    expect(result.ok).toBe(ok);
    if (message instanceof RegExp) expect(result.message).toMatch(message);
    else expect(result.message).toBe(message);
    expect(result.items).toEqual(items);
  });

  it("names the parser's complaint for text that is no JSON", () => {
    expect(validateParamsJson("[1,").message).toMatch(/^JSON 语法错误：./);
  });
});

describe("syntax error lines", () => {
  it("marks at most five lines from each error's first line", () => {
    expect(markedLines([{ fromLine: 2, toLine: 20 }, { fromLine: 4, toLine: 4 }, { fromLine: 30, toLine: 31 }])).toEqual([2, 3, 4, 5, 6, 30, 31]);
  });

  it.each([
    ["code", [1, 2, 3, 4, 5], "代码有语法错误：第 1、2、3 行…"],
    ["json", [7], "JSON 有语法错误：第 7 行"],
  ] as const)("names the %s lines %j", (language, lines, text) => {
    expect(syntaxErrorLine(language, lines)).toBe(text);
  });
});
