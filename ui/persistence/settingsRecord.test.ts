import { defaultSettings, normalizeSettings, type Settings } from "./settingsRecord";
import { normalizeSidebarLayout } from "./sidebarLayout";
import { normalizeCustomModels } from "./customModels";

/** Normalises a settings value that holds only the given section. */
const read = (section: Partial<Record<keyof Settings, unknown>>) => normalizeSettings(section);

describe("settings record", () => {
  it.each([null, "", undefined, {}])("a stored value of %j gives exactly the defaults", (stored) => {
    expect(normalizeSettings(stored)).toEqual(defaultSettings());
  });

  it("answers a fresh copy each time", () => {
    const a = normalizeSettings(null);
    a.canvas.sidebarLayout.top.pop();
    expect(normalizeSettings(null).canvas.sidebarLayout.top).toHaveLength(6);
  });

  it("keeps the stored model while an unknown provider falls back to deepseek", () => {
    const { ai } = read({ ai: { provider: "foo", model: "my-model", apiKey: "sk-1", extra: 1 } });
    expect(ai).toMatchObject({ provider: "deepseek", model: "my-model", apiKey: "sk-1", label: "DeepSeek", extra: 1 });
    expect(ai.baseUrl).toBe(defaultSettings().ai.baseUrl);
  });

  it("overlays stored advanced keys on the 17 empty defaults", () => {
    const { advanced } = read({ ai: { provider: "kimi", advanced: { effort: "high", maxRetries: 3, protocol: null } } }).ai;
    expect(Object.keys(advanced)).toHaveLength(17);
    expect(advanced).toMatchObject({ effort: "high", maxRetries: "3", protocol: "", windowTurns: "" });
  });

  it.each<[string, unknown, unknown]>([
    ["showMinimap", null, false],
    ["showMinimap", true, true],
    ["snapEnabled", false, false],
    ["snapEnabled", undefined, true],
    ["showAgentPanel", null, true],
    ["upstreamDisplay", "chip", "chip"],
    ["upstreamDisplay", "list", "thumb"],
    ["agentPanelSize", { width: 500, height: 0 }, { width: 500, height: 225 }],
    ["agentPanelSize", { width: Infinity, height: "300" }, { width: 380, height: 225 }],
    ["agentPanelPosition", { left: 10, top: -4 }, { left: 10, top: -4 }],
    ["agentPanelPosition", { left: 10 }, null],
    ["agentPanelDockWidth", -1, 320],
    ["agentPanelDockWidth", 410.5, 410.5],
    ["agentPanelMode", "dock", "dock"],
    ["agentPanelMode", "side", "float"],
    ["mediaLibraryKindByWorkflow", { "wf-1": "video", "": "image", "wf-2": "text" }, { "wf-1": "video" }],
    ["powerChartDaysByWorkflow", { "wf-1": 7, "wf-2": 14, "wf-3": "30" }, { "wf-1": 7 }],
    ["powerChartMetricByWorkflow", { "wf-1": "calls", "wf-2": "cost" }, { "wf-1": "calls" }],
  ])("canvas.%s stored as %j reads as %j", (key, stored, expected) => {
    expect(read({ canvas: { [key]: stored } }).canvas[key as keyof Settings["canvas"]]).toEqual(expected);
  });

  it("reads update switches and editor paths key by key", () => {
    const settings = read({ update: { autoCheck: false, notify: null }, editors: { resolveExe: "/opt/resolve", jianyingExe: 5 } });
    expect(settings.update).toEqual({ autoCheck: false, notify: true });
    expect(settings.editors).toEqual({ resolveExe: "/opt/resolve", jianyingExe: "" });
  });

  it("reads a non-list of custom models as empty", () => {
    expect(read({ customModels: { id: "m" } }).customModels).toEqual([]);
  });
});

describe("normalizeSidebarLayout", () => {
  it("gives the built-in layout for nothing or a non-object", () => {
    const builtIn = { top: ["home", "arrange", "media", "compare", "undo", "redo"], bottom: ["jianying", "davinci", "agent"] };
    expect(normalizeSidebarLayout()).toEqual(builtIn);
    expect(normalizeSidebarLayout("top")).toEqual(builtIn);
  });

  it("restores missing ids before the first later member of their default group", () => {
    expect(normalizeSidebarLayout({ top: ["undo", "home"], bottom: ["home", "agent"] })).toEqual({
      top: ["arrange", "media", "compare", "undo", "home", "redo"],
      bottom: ["jianying", "davinci", "agent"],
    });
  });

  it("keeps ids moved to the other group there and drops unknown ones", () => {
    expect(normalizeSidebarLayout({ top: ["agent", "home", "nope", "home"], bottom: "x" })).toEqual({
      top: ["agent", "home", "arrange", "media", "compare", "undo", "redo"],
      bottom: ["jianying", "davinci"],
    });
  });
});

describe("custom models", () => {
  const model = (fields: Record<string, unknown>) => ({ id: "m1", name: "模型", ...fields });

  it("drops entries without id or text name and keeps the first of a repeated id", () => {
    const models = normalizeCustomModels([
      "x",
      { name: "no id" },
      { id: "", name: "empty id" },
      { id: "m2" },
      model({ name: "first" }),
      model({ name: "second" }),
    ]);
    expect(models.map((m) => m.name)).toEqual(["first"]);
  });

  it.each<[unknown, number]>([
    [0, 5],
    ["x", 5],
    [2.6, 3],
    [5000, 1800],
    [0.2, 1],
  ])("pollIntervalSec %j reads as %d", (stored, expected) => {
    expect(normalizeCustomModels([model({ pollIntervalSec: stored })])[0]!.pollIntervalSec).toBe(expected);
  });

  it("defaults every other field", () => {
    const [m] = normalizeCustomModels([
      model({
        type: "TEXT",
        kinds: ["text", "", "text", 3, "extend"],
        enabled: "yes",
        vars: [{ key: "a", value: ["x", 1] }, { key: 2, value: "y" }, { key: "b", value: 7 }],
        maxImages: 2.4,
        maxVideos: -1,
        maxAudios: "3",
      }),
    ]);
    expect(m).toEqual({
      id: "m1",
      name: "模型",
      type: "IMAGE",
      kinds: ["text", "extend"],
      enabled: true,
      createTime: "",
      updateTime: "",
      vars: [{ key: "a", value: ["x"] }, { key: "b", value: "" }],
      paramsJson: "",
      multiImage: true,
      pollIntervalSec: 5,
      maxImages: 2,
      createTaskCode: "",
      getResultCode: "",
    });
  });
});
