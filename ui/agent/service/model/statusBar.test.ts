import { manifestText } from "./manifest";
import { differingFields, startConfigOf } from "./startConfig";
import { progressText, statusRow } from "./statusBar";

const idle = { inProgress: false, percent: 0, phase: "idle" as const };
const base = { installed: true, version: "1.0.0", childRunning: false, portListening: false, adopted: false };

describe("the status bar row", () => {
  it.each([
    ["unknown status", null, true, false, idle, "当前环境不管理 AI 服务，配置照常保存", null],
    ["running, edited", { ...base, childRunning: true }, true, true, idle, "运行中 · 配置未生效", "restart"],
    ["running", { ...base, childRunning: true }, true, false, idle, "AI 服务运行中", "details"],
    ["adopted", { ...base, adopted: true }, true, false, idle, "端口被外部程序占用 · 本应用不接管", "details"],
    ["stopped with key", base, true, false, idle, "未运行", "start"],
    ["stopped without key", base, false, false, idle, "未运行 · 缺 API Key", "start-disabled"],
    ["installing", { ...base, installed: false }, false, false, { inProgress: true, percent: 5, phase: "download" as const }, "正在安装 AI 服务", null],
    ["not installed", { ...base, installed: false }, true, false, idle, "Agent 服务尚未安装", "install"],
  ])("%s", (_name, status, keySaved, unapplied, progress, text, action) => {
    expect(statusRow({ status, keySaved, unapplied, progress })).toMatchObject({ text, action });
  });

  it.each([
    ["download", 7, "下载中 7%"],
    ["extract", 60, "解压中 60%"],
    ["restore", 100, "正在安装"],
  ] as const)("progress text in %s", (phase, percent, text) => {
    expect(progressText({ phase, percent, inProgress: true })).toBe(text);
  });

  it("shows a small manifest as one megabyte", () => {
    expect(manifestText({ version: "2.0.0", size: 1000 })).toBe(" · 最新版本 2.0.0 · 约 1 MB");
    expect(manifestText({ version: "2.0.0", size: 5.6 * 1_048_576 })).toBe(" · 最新版本 2.0.0 · 约 6 MB");
  });
});

describe("saved settings against the running configuration", () => {
  const saved = { apiKey: "k", baseUrl: "u", model: "m", advanced: { effort: "high", maxRetries: "" } };
  const running = startConfigOf(saved);

  it("finds nothing when the same settings were started, blanks around them included", () => {
    expect(differingFields({ ...saved, apiKey: " k ", advanced: { effort: " high " } }, running).size).toBe(0);
  });

  it("names each changed field, a cleared advanced value included", () => {
    const edited = { ...saved, model: "m2", advanced: { effort: "", maxRetries: "5" } };
    expect([...differingFields(edited, running)].sort()).toEqual(["effort", "maxRetries", "model"]);
  });
});
