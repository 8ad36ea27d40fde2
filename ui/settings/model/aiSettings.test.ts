import { defaultSettings, type AiSettings } from "@/persistence";
import { ADVANCED_GROUPS, isAiChanged, judgeInitiallyOpen } from "./aiForm";
import { judgeTestPlan, mainTestPlan, runConnectionTest, type Probe, type ProbeRequest } from "./connectionTests";
import { changeProvider } from "./providers";

function ai(fields: Partial<Omit<AiSettings, "advanced">> = {}, advanced: Partial<AiSettings["advanced"]> = {}): AiSettings {
  const base = defaultSettings().ai;
  return { ...base, ...fields, advanced: { ...base.advanced, ...advanced } };
}

function requestOf(plan: ReturnType<typeof mainTestPlan>): ProbeRequest {
  if (!("request" in plan)) throw new Error(`no request: ${plan.missing.text}`);
  return plan.request;
}

describe("switching the provider", () => {
  it.each([
    ["preset values follow the new preset", {}, { model: "gpt-4o", baseUrl: "https://api.openai.com/v1" }],
    ["a typed model stays", { model: "my-model" }, { model: "my-model", baseUrl: "https://api.openai.com/v1" }],
    ["a typed address stays", { baseUrl: "http://proxy/v1" }, { model: "gpt-4o", baseUrl: "http://proxy/v1" }],
  ])("%s", (_, typed, expected) => {
    const next = changeProvider(ai(typed), "openai");
    expect(next).toMatchObject({ provider: "openai", label: "OpenAI", ...expected });
  });
});

describe("the connection tests", () => {
  it.each([
    ["https://api.example.com/v1/", "https://api.example.com/v1/chat/completions"],
    ["https://api.example.com/api/v3", "https://api.example.com/api/v3/v1/chat/completions"],
    ["https://api.example.com//", "https://api.example.com/v1/chat/completions"],
  ])("tests the base URL %s at %s", (baseUrl, url) => {
    expect(requestOf(mainTestPlan(ai({ apiKey: "k", baseUrl }))).url).toBe(url);
  });

  it("sends the chat-completions request even when the protocol is anthropic", () => {
    const request = requestOf(mainTestPlan(ai({ apiKey: " sk-1 ", model: " m " }, { protocol: "anthropic" })));
    expect(request.method).toBe("POST");
    expect(request.headers).toEqual([
      { name: "Authorization", value: "Bearer sk-1" },
      { name: "Content-Type", value: "application/json" },
    ]);
    expect(request.body).toBe('{"model":"m","messages":[{"role":"user","content":"ping"}],"max_tokens":1}');
  });

  it("asks the judge through the messages form unless its protocol is openai", () => {
    const judge = ai({ apiKey: "main-key", baseUrl: "https://main/v1", model: "main-model" }, { checkBaseUrl: "https://judge", checkProtocol: "anthropic" });
    const request = requestOf(judgeTestPlan(judge));
    expect(request.url).toBe("https://judge/v1/messages");
    expect(request.headers).toEqual([
      { name: "x-api-key", value: "main-key" },
      { name: "anthropic-version", value: "2023-06-01" },
      { name: "Content-Type", value: "application/json" },
    ]);
    expect(request.body).toBe('{"model":"main-model","max_tokens":1,"messages":[{"role":"user","content":"ping"}]}');
    // Without any protocol the judge speaks openai.
    expect(requestOf(judgeTestPlan(ai({ apiKey: "k" }))).url).toMatch(/\/chat\/completions$/);
  });

  it.each([
    ["main", mainTestPlan(ai({ apiKey: " " })), "请先填写 API Key / Base URL / 默认模型"],
    ["judge", judgeTestPlan(ai({ apiKey: "k", model: "" })), "请先填写 API Key / Base URL / 模型"],
  ])("the %s test sends nothing while a value is missing", async (_, plan, text) => {
    const probe = vi.fn<Probe>();
    expect(await runConnectionTest(plan, probe)).toEqual({ kind: "fail", text });
    expect(probe).not.toHaveBeenCalled();
  });

  it.each([
    ["a 2xx status", async () => ({ status: 204, ok: true, body: "" }), { kind: "ok", text: "连接成功（HTTP 204）" }],
    ["another status", async () => ({ status: 401, ok: false, body: "x".repeat(200) }), { kind: "fail", text: `HTTP 401：${"x".repeat(140)}` }],
    ["no status", async () => ({ ok: false, body: "bad" }), { kind: "fail", text: "HTTP ?：bad" }],
    ["a failed request", () => Promise.reject(`请求失败: ${"y".repeat(200)}`), { kind: "fail", text: `请求失败: ${"y".repeat(134)}` }],
  ])("turns %s into its result", async (_, probe, result) => {
    expect(await runConnectionTest(mainTestPlan(ai({ apiKey: "k" })), probe as Probe)).toEqual(result);
  });
});

describe("the AI form", () => {
  it("counts only trimmed differences of the values the service reads as changes", () => {
    const saved = ai({ apiKey: "k" }, { windowTurns: "8" });
    expect(isAiChanged(ai({ apiKey: " k ", label: "other" }, { windowTurns: "8 " }), saved)).toBe(false);
    expect(isAiChanged(ai({ apiKey: "k" }, { windowTurns: "9" }), saved)).toBe(true);
    expect(isAiChanged(ai({ apiKey: "k", provider: "kimi" }, { windowTurns: "8" }), saved)).toBe(true);
  });

  it("opens the judge section for a judge value, not for its protocol alone", () => {
    expect(judgeInitiallyOpen(ai({}, { checkProtocol: "openai" }).advanced)).toBe(false);
    expect(judgeInitiallyOpen(ai({}, { checkMaxRetries: "3" }).advanced)).toBe(true);
  });

  it("summarises each group with the defaults for blank values", () => {
    const advanced = ai({}, { effort: "high", windowTokens: " ", requestTimeout: "120" }).advanced;
    expect(ADVANCED_GROUPS.map((group) => group.summary(advanced))).toEqual([
      "思考 high · 输出 ≤32768 · 输入 ≤180000",
      "最近 20 轮 · 窗口 ≤8000",
      "超时 120 秒 · 重试 2 次",
    ]);
  });
});
