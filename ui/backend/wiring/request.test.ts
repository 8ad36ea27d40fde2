// @vitest-environment happy-dom
import { backendTestBed, type FakeReply } from "../../test/fakeBackend";

const HTML = `<html><body>${"Bad Gateway ".repeat(60)}</body></html>`;

const bed = backendTestBed();
const backend = () => bed.backend;
const page = async (stored: Record<string, unknown> = {}) => (await bed.open(stored)).api;

async function failureOf(promise: Promise<unknown>) {
  return promise.then(
    () => expect.fail("the request succeeded"),
    (error: unknown) => error as { name: string; message: string; status: number; detail: string; code: number | null },
  );
}

describe("answers and their errors", () => {
  it.each<[string, FakeReply, Record<string, unknown>]>([
    [
      "the backend's own message and code",
      { status: 500, raw: '{"message":"x","code":40201}' },
      { message: "x", status: 500, code: 40201, detail: '{"message":"x","code":40201}' },
    ],
    [
      "an HTML error page, cut to 500 characters",
      { status: 502, raw: HTML },
      { message: `后端返回错误 (502)：${HTML.slice(0, 500)}`, status: 502, code: null, detail: HTML.slice(0, 500) },
    ],
    [
      "an empty error body, shown by its status text",
      { status: 503, statusText: "Service Unavailable" },
      { message: "后端返回错误 (503)：Service Unavailable", status: 503, code: null, detail: "" },
    ],
    [
      "a code without a message",
      { status: 401, body: { code: 40100, message: "" } },
      { message: '后端返回错误 (401)：{"code":40100,"message":""}', code: 40100 },
    ],
    [
      "no answer at all",
      { fail: "Could not connect to the server." },
      { message: "网络请求失败，请检查网络状态", status: 0, code: null, detail: "Could not connect to the server." },
    ],
  ])("%s", async (_what, reply, expected) => {
    backend().on("GET", "/api/wallet", reply);
    const api = await page();
    const error = await failureOf(api.apiRequest("/api/wallet"));
    expect(error.name).toBe("ApiError");
    expect(error).toMatchObject(expected);
  });

  it.each<[string, FakeReply, unknown]>([
    ["an empty 2xx body", { status: 204 }, null],
    ["a JSON body", { body: { balance: 12 } }, { balance: 12 }],
  ])("%s answers its value", async (_what, reply, expected) => {
    backend().on("POST", "/api/translate", reply);
    const api = await page();
    await expect(api.apiRequest("api/translate", { method: "POST", body: "{}" })).resolves.toEqual(expected);
  });

  it("a 2xx body that is not JSON fails in the product's words, the parser's text after", async () => {
    backend().on("POST", "/api/translate", { raw: "<html>" });
    const api = await page();
    const error = await failureOf(api.apiRequest("/api/translate", { method: "POST", body: "{}" }));
    const parserText = (() => {
      try {
        return JSON.parse("<html>") as never;
      } catch (parserError) {
        return (parserError as Error).message;
      }
    })();
    expect(error).toMatchObject({ name: "ApiError", message: `后端返回的内容不是 JSON：${parserText}`, status: 200, detail: "<html>" });
  });
});

describe("an answer bound by the request", () => {
  const bound = { method: "POST", body: "{}", maxAnswerBytes: 64 };

  it.each<[string, FakeReply, unknown]>([
    ["within it answers its value", { body: { text: "a".repeat(40) } }, { text: "a".repeat(40) }],
    ["past it fails, unread", { body: { text: "a".repeat(400) } }, { name: "ApiError", status: 200, message: "后端返回的内容过大（超过 1 KB），未读取" }],
    ["of an error past it is told by its start", { status: 502, raw: HTML }, { status: 502, detail: HTML.slice(0, 64) }],
    [
      "of an error cut inside the backend's message shows the message as far as it was read, no character cut through",
      { status: 500, raw: `{"code":40201,"message":"余额不足,${"很".repeat(40)}"}` },
      { message: `余额不足,${"很".repeat(8)}…`, code: 40201 },
    ],
    [
      "of an error cut after the backend's message shows the message whole",
      { status: 400, raw: JSON.stringify({ message: '密码"错误"', extra: ["]"], code: 40000, trace: "x".repeat(100) }) },
      { message: '密码"错误"', code: 40000 },
    ],
    [
      "of an error cut before any message shows its start",
      { status: 500, raw: `{"trace":"${"x".repeat(100)}","message":"m","code":1}` },
      { message: `后端返回错误 (500)：{"trace":"${"x".repeat(54)}`, code: null },
    ],
  ])("%s", async (_what, reply, expected) => {
    backend().on("POST", "/api/translate", reply);
    const api = await page();
    const outcome = await api.apiRequest("/api/translate", bound).catch((error: unknown) => error);
    expect(outcome).toMatchObject(expected as object);
  });
});

describe("time limits", () => {
  it.each([
    ["an ordinary request", {}, 30_000],
    ["a generation request", { timeoutMs: 120_000 }, 120_000],
  ])("%s that hangs fails as unanswered after its limit", async (_what, options, limit) => {
    backend().on("POST", "/api/media/m/generate", "hang");
    const api = await page();
    const settled = vi.fn();
    const error = failureOf(api.apiRequest("/api/media/m/generate", { method: "POST", body: "{}", ...options }).finally(settled));
    await vi.advanceTimersByTimeAsync(limit - 1);
    expect(settled).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(await error).toMatchObject({ name: "ApiError", status: 0, message: "网络请求失败，请检查网络状态" });
  });

  it("the caller's abort also ends the request as unanswered", async () => {
    backend().on("GET", "/api/models", "hang");
    const api = await page();
    const controller = new AbortController();
    const error = failureOf(api.apiRequest("/api/models", { signal: controller.signal }));
    controller.abort();
    expect(await error).toMatchObject({ status: 0 });
  });
});

describe("headers and tokens", () => {
  const sent = () => backend().requests.at(-1)!.headers;

  it.each<[string, Record<string, unknown>, boolean, string | null]>([
    ["the user token as bearer", { "auth-token": "user-1", "guest-token": "guest-1" }, false, "Bearer user-1"],
    ["nothing when anonymous", { "auth-token": "user-1" }, true, null],
    ["never the guest token", { "guest-token": "guest-1" }, false, null],
    ["nothing for an empty stored token", { "auth-token": "" }, false, null],
  ])("sends %s", async (_what, stored, anonymous, authorization) => {
    backend().on("GET", "/api/auth/me", { body: {} });
    const api = await page(stored);
    await api.apiRequest("/api/auth/me", { anonymous });
    expect(sent().get("Authorization")).toBe(authorization);
  });

  it.each<[string, RequestInit, string | null]>([
    ["a JSON body gets the JSON type", { method: "POST", body: "{}" }, "application/json"],
    ["the caller's type stays", { method: "POST", body: "a", headers: { "content-type": "text/plain" } }, "text/plain"],
    ["no body, no type", {}, null],
  ])("%s", async (_what, init, contentType) => {
    backend().on(init.method ?? "GET", "/api/x", { body: {} });
    const api = await page();
    await api.apiRequest("/api/x", init as never);
    expect(sent().get("Content-Type")).toBe(contentType);
    expect(sent().get("Accept")).toBe("application/json");
  });

  it("a form body goes without a type of ours, and the caller's Authorization is kept", async () => {
    backend().on("POST", "/api/x", { body: {} });
    const api = await page({ "auth-token": "user-1" });
    await api.apiRequest("/api/x", { method: "POST", body: new FormData(), headers: { Authorization: "Bearer other" } });
    expect(sent().get("Content-Type")).not.toBe("application/json");
    expect(sent().get("Authorization")).toBe("Bearer other");
  });

  it("keeps every token out of error texts, even when the backend echoes them", async () => {
    backend().on("GET", "/api/wallet", { status: 400, body: { message: "bad token user-secret-1 / guest-secret-2" } });
    const api = await page({ "auth-token": "user-secret-1", "guest-token": "guest-secret-2" });
    const error = await failureOf(api.apiRequest("/api/wallet"));
    expect(`${error.message} ${error.detail}`).not.toMatch(/secret/);
  });

  it("tells the token-error listeners which token was sent, before the request rejects", async () => {
    backend().on("GET", "/api/wallet", { status: 401, body: { message: "失效", code: 40101 } });
    backend().on("GET", "/api/models", { status: 403, body: { message: "禁止", code: 40300 } });
    const api = await page({ "auth-token": "user-1" });
    const heard: unknown[] = [];
    api.onAuthError((error, sentUserToken, token) => heard.push([error.code, sentUserToken, token]));
    api.onAuthError(() => {
      throw new Error("a broken listener");
    });
    await failureOf(api.apiRequest("/api/wallet"));
    await failureOf(api.apiRequest("/api/wallet", { anonymous: true }));
    await failureOf(api.apiRequest("/api/models"));
    expect(heard).toEqual([
      [40101, true, "user-1"],
      [40101, false, null],
    ]);
  });
});
