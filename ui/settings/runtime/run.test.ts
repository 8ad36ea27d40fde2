import { inject } from "vitest";
import { CustomModelError } from "@/backend";
import type { HttpProbeRequest, HttpProbeTruncation } from "@/native";
import { setBridgeTransport } from "../../native/bridge";
import { FakeBridge } from "../../test/fakeBridge";
// The sandbox of model code runs in a real thread here too.
import "../../test/sandboxWorker";
import { noTimers, RuntimeMessage } from "./model/messages";
import { ANSWER_MAX_DEPTH, REQUEST_BOUNDS, RESULT_BOUNDS } from "./model/sandboxProtocol";
import { runCustomModelCode } from "./index";

type Vars = Parameters<typeof runCustomModelCode>[1];

let probes: HttpProbeRequest[];
let answer: { status: number; body: string; truncated?: HttpProbeTruncation };

beforeEach(() => {
  probes = [];
  answer = { status: 200, body: '{"data":{"task_id":"t-1"}}' };
  const bridge = new FakeBridge().handle("http_probe", (args) => {
    probes.push(args.req as HttpProbeRequest);
    return { truncated: null, ...answer, ok: answer.status >= 200 && answer.status <= 299 };
  });
  setBridgeTransport(bridge.transport);
});

afterEach(() => setBridgeTransport(undefined));

const request = (fields: string, extractor = "") => `({ request: { ${fields} }${extractor ? `, extractor: ${extractor}` : ""} })`;

describe("the request a piece of code describes", () => {
  it("fills placeholders (blanks inside braces too) as text, while the code sees the values themselves", async () => {
    const vars: Vars = [
      { key: "baseUrl", value: "https://svc.test" },
      { key: " images ", value: ["a.png", "b.png"] },
      { key: "baseUrl", value: "https://later.test" },
    ];
    const code = request(
      `url: "{{ baseUrl }}/v1/{{images}}?n={{n}}", method: " post ",
       headers: { "X-{{n}}": "n={{n}}", Meta: { a: 1 }, List: ["{{n}}", "b"] },
       body: { images: vars.images, n: vars.n, prompt: "{{baseUrl}}", nested: [{ v: "{{n}}" }], flag: true, none: null }`,
    );
    await runCustomModelCode(code, vars, { n: 2 });
    expect(probes).toEqual([
      {
        url: 'https://later.test/v1/["a.png","b.png"]?n=2',
        method: "POST",
        headers: [
          { name: "X-{{n}}", value: "n=2" },
          { name: "Meta", value: "[object Object]" },
          { name: "List", value: "2,b" },
        ],
        body: JSON.stringify({ images: ["a.png", "b.png"], n: 2, prompt: "https://later.test", nested: [{ v: "2" }], flag: true, none: null }),
      },
    ]);
  });

  it.each([
    ["no body, no method", request(`url: "https://a.test"`), { method: "GET" }],
    ["a blank method", request(`url: "https://a.test", method: "  ", body: null`), { method: "GET" }],
    ["a text body as written", request(`url: "https://a.test", body: "k={{k}}"`), { body: "k=v" }],
  ])("sends %s", async (_case, code, expected) => {
    await runCustomModelCode(code, [{ key: "k", value: "v" }]);
    expect(probes[0]).toMatchObject(expected);
    if (!("body" in expected)) expect(probes[0]).not.toHaveProperty("body");
  });

  it("names every missing variable once, in order, and sends nothing", async () => {
    const code = request(`url: "{{baseUrl}}/{{ model }}/{{baseUrl}}", headers: { A: "{{key}}" }, body: ["{{model}}"]`);
    await expect(runCustomModelCode(code, [{ key: "baseUrl", value: "" }, { key: "gone", value: "x" }])).rejects.toEqual(
      new CustomModelError("缺少变量：model、key（在「变量」里补上，或改代码）"),
    );
    expect(probes).toEqual([]);
  });
});

describe("code that is not a usable description", () => {
  it.each([
    ["   ", RuntimeMessage.EMPTY_CODE],
    ["(() => { throw new Error('no') })()", "代码解析失败：no"],
    ["({ request: ", "代码解析失败："],
    ["42", RuntimeMessage.NOT_OBJECT],
    ["null", RuntimeMessage.NOT_OBJECT],
    ["({ extractor: (v) => v })", RuntimeMessage.NO_REQUEST],
    [request(`url: "  "`), RuntimeMessage.BAD_URL],
    [request(`url: 7`), RuntimeMessage.BAD_URL],
    [request(`url: "https://a.test", method: 1`), RuntimeMessage.BAD_METHOD],
    [request(`url: "https://a.test", headers: "A: 1"`), RuntimeMessage.BAD_HEADERS],
    [request(`url: "https://a.test"`, `"v => v"`), RuntimeMessage.BAD_EXTRACTOR],
    ["({ get request() { throw new Error('getter') } })", "代码解析失败：getter"],
    ["(() => { const deeper = (n) => deeper(n + 1) + 1; return deeper(0); })()", "代码解析失败：stack overflow"],
  ])("%s fails with %s", async (code, message) => {
    const run = runCustomModelCode(code, []);
    await expect(run).rejects.toBeInstanceOf(CustomModelError);
    await expect(run).rejects.toThrow(message);
    expect(probes).toEqual([]);
  });

  it("evaluates strict code with nothing but vars in scope of its own", async () => {
    const code = `(() => { undeclared = 1; return ${request(`url: "https://a.test"`)} })()`;
    await expect(runCustomModelCode(code, [])).rejects.toThrow(/^代码解析失败：.*undeclared/);
  });
});

describe("the answer", () => {
  it.each([
    ["a blank body stays text", "  ", "  "],
    ["a body that is not JSON stays text", "<html>", "<html>"],
    ["an empty JSON object becomes an object", "{}", {}],
    ["a JSON text becomes its value", '"done"', "done"],
  ])("%s", async (_case, body, extracted) => {
    answer = { status: 200, body };
    await expect(runCustomModelCode(request(`url: "https://a.test"`), [])).resolves.toEqual({ status: 200, ok: true, extracted, raw: body });
  });

  it("goes through the extractor, awaited, also for error statuses", async () => {
    answer = { status: 503, body: '{"data":{"task_id":"t-9"}}' };
    const code = request(`url: "https://a.test"`, "async (res) => ({ taskId: res.data.task_id, n: vars.n })");
    await expect(runCustomModelCode(code, [], { n: 1 })).resolves.toEqual({
      status: 503,
      ok: false,
      extracted: { taskId: "t-9", n: 1 },
      raw: answer.body,
    });
  });

  it("comes back from the sandbox as plain data only", async () => {
    const code = request(`url: "https://a.test"`, '() => ({ run() {}, at: new Date(0), urls: ["https://r/1.png"], gone: undefined })');
    const { extracted } = await runCustomModelCode(code, []);
    expect(extracted).toEqual({ at: "1970-01-01T00:00:00.000Z", urls: ["https://r/1.png"] });
  });

  it.each([
    ["throws", "() => { throw new Error('bad shape') }", "提取器执行失败：bad shape"],
    ["rejects", "() => Promise.reject('later')", "提取器执行失败：later"],
  ])("fails as the code's fault when the extractor %s", async (_case, extractor, message) => {
    await expect(runCustomModelCode(request(`url: "https://a.test"`, extractor), [])).rejects.toEqual(new CustomModelError(message));
  });

  // The part of an image answer that arrived: its extractor would take a cut address for the result.
  const partOfAnswer = `{"status":"succeeded","images":["data:image/png;base64,${"A".repeat(64)}`;
  it.each<[string, number, HttpProbeTruncation, string]>([
    ["past the probe's bound", 200, { reason: "limit" }, "模型服务返回的内容超过 2 MB 上限，未能完整读取（HTTP 200）：请让服务返回结果地址，而不是文件内容本身"],
    ["cut off by the connection", 200, { reason: "read", error: "Transferred a partial file" }, "模型服务返回的内容未传完，连接已中断（HTTP 200）：Transferred a partial file"],
    ["of an error status, cut", 502, { reason: "limit" }, "模型服务返回的内容超过 2 MB 上限，未能完整读取（HTTP 502）：请让服务返回结果地址，而不是文件内容本身"],
  ])("fails the run as a whole when it came %s", async (_case, status, truncated, message) => {
    answer = { status, body: partOfAnswer, truncated };
    const code = request(`url: "https://a.test"`, "(res) => res.images?.[0] ?? res");
    await expect(runCustomModelCode(code, [])).rejects.toEqual(new CustomModelError(message));
  });

  it("passes a failed probe on as it came", async () => {
    setBridgeTransport(new FakeBridge().fail("http_probe", "请求失败: connection refused").transport);
    await expect(runCustomModelCode(request(`url: "https://a.test"`), [])).rejects.toBe("请求失败: connection refused");
  });
});

describe("what comes back from the sandbox", () => {
  const deep = (levels: number) => `${"[".repeat(levels)}${"]".repeat(levels)}`;
  // Making and checking megabytes takes the sandbox seconds on a busy machine: these runs get the
  // test's own limit, so that a bound is never raced by the product's.
  const boundOnly = { evaluateMs: inject("testLimitMs"), extractMs: inject("testLimitMs") };

  it.each([
    ["a result over its bound", request(`url: "https://a.test"`, `() => "x".repeat(${RESULT_BOUNDS.answerChars})`), RuntimeMessage.RESULT_TOO_LARGE],
    ["a result nested too deep", request(`url: "https://a.test"`, `() => JSON.parse("${deep(ANSWER_MAX_DEPTH + 1)}")`), RuntimeMessage.TOO_DEEP],
  ])("%s fails with a clear error", async (_case, code, message) => {
    await expect(runCustomModelCode(code, [], {}, boundOnly)).rejects.toEqual(new CustomModelError(message));
  });

  it.each([
    ["as described", `"x".repeat(${REQUEST_BOUNDS.answerChars})`],
    ["once its placeholders are filled", `"{{d}}".repeat(17)`],
  ])("a request over its bound %s fails with a clear error and is not sent", async (_case, body) => {
    const run = runCustomModelCode(request(`url: "https://a.test", body: ${body}`), [{ key: "d", value: "x".repeat(1024 * 1024) }], {}, boundOnly);
    await expect(run).rejects.toEqual(new CustomModelError(RuntimeMessage.REQUEST_TOO_LARGE));
    expect(probes).toEqual([]);
  });

  it("is made by the sandbox's own JSON.stringify, whatever the code put in its place", async () => {
    const replaced = `JSON.stringify = () => ({ items: new Array(${RESULT_BOUNDS.answerChars}).fill(1) })`;
    const code = `(${replaced}, ${request(`url: "https://a.test"`, "() => 1")})`;
    await expect(runCustomModelCode(code, [])).resolves.toMatchObject({ extracted: 1 });
  });

  // Whatever is posted is copied into the page before the page can look at it.
  it.each([
    ["evaluated", `(postMessage({ type: "request", request: "${deep(ANSWER_MAX_DEPTH + 1)}", hasExtractor: false }), ${request(`url: "https://a.test"`)})`, /^代码解析失败：.*postMessage/],
    [
      "extracting",
      request(`url: "https://a.test"`, `() => { globalThis.postMessage({ type: "extracted", json: new Array(${RESULT_BOUNDS.answerChars}).fill({}) }); return new Promise(() => {}); }`),
      /^提取器执行失败：/,
    ],
  ])("code that posts to the page itself while %s fails with its own error, and nothing of it reaches the page", async (_case, code, message) => {
    await expect(runCustomModelCode(code, [])).rejects.toThrow(message);
  });

  it("a failure's long text is cut", async () => {
    const long = runCustomModelCode(request(`url: "https://a.test"`, `() => { throw new Error("e".repeat(1e6)) }`), []);
    await expect(long).rejects.toEqual(new CustomModelError(`提取器执行失败：${"e".repeat(RESULT_BOUNDS.detailChars)}`));
    const later = runCustomModelCode(request(`url: "https://a.test"`, `async () => { await null; throw new Error("e".repeat(1e6)) }`), []);
    await expect(later).rejects.toEqual(new CustomModelError(`提取器执行失败：${"e".repeat(RESULT_BOUNDS.detailChars)}`));
  });
});

describe("runs one after another", () => {
  it("share nothing the code leaves behind", async () => {
    const leaving = request(`url: "https://a.test"`, "() => { globalThis.left = 1; Object.prototype.polluted = 1; JSON.parse = null; return 1; }");
    await expect(runCustomModelCode(leaving, [])).resolves.toMatchObject({ extracted: 1 });
    const looking = request(`url: "https://a.test"`, "() => [typeof globalThis.left, typeof ({}).polluted, typeof JSON.parse]");
    await expect(runCustomModelCode(looking, [])).resolves.toMatchObject({ extracted: ["undefined", "undefined", "function"] });
  });
});

describe("code that does not finish", () => {
  // The page's own timer must keep ticking while the sandbox spins.
  async function whilePageTicks(run: () => Promise<unknown>) {
    let ticks = 0;
    const timer = setInterval(() => ticks++, 5);
    try {
      return { outcome: await run().then(() => null, (error: unknown) => error), ticks };
    } finally {
      clearInterval(timer);
    }
  }

  // The other step's limit stays generous, so that a slow start on a busy machine is not taken for it.
  const evaluating = { evaluateMs: 300, extractMs: 20_000 };
  const extracting = { evaluateMs: 20_000, extractMs: 300 };

  it.each([
    ["an endless evaluation", "(() => { while (true) {} })()", evaluating, RuntimeMessage.EVALUATE_TIMEOUT],
    ["an endless getter", "({ get request() { for (;;) {} } })", evaluating, RuntimeMessage.EVALUATE_TIMEOUT],
    ["an endless extractor", request(`url: "https://a.test"`, "() => { while (true) {} }"), extracting, RuntimeMessage.EXTRACT_TIMEOUT],
    ["an extractor that never settles", request(`url: "https://a.test"`, "() => new Promise(() => {})"), extracting, RuntimeMessage.EXTRACT_TIMEOUT],
  ])("is ended at its limit: %s", async (_case, code, limits, message) => {
    const { outcome, ticks } = await whilePageTicks(() => runCustomModelCode(code, [], {}, limits));
    expect(outcome).toEqual(new CustomModelError(message));
    expect(outcome).toBeInstanceOf(CustomModelError);
    expect(ticks).toBeGreaterThan(0);
  });

  it("runs none of it between its exchanges", async () => {
    // A thousand steps queued while evaluated: in the page's hands between the exchanges, the
    // extractor finds none of them taken.
    const queued = `let steps = 0; const step = () => { if (++steps < 1000) Promise.resolve().then(step); }; Promise.resolve().then(step);`;
    const code = `(() => { ${queued} return ${request(`url: "https://a.test"`, "() => steps")}; })()`;
    await expect(runCustomModelCode(code, [])).resolves.toMatchObject({ extracted: 0 });
  });

  it("leaves the next run a working sandbox", async () => {
    await whilePageTicks(() => runCustomModelCode("(() => { while (true) {} })()", [], {}, { evaluateMs: 100 }));
    await expect(runCustomModelCode(request(`url: "https://a.test"`), [])).resolves.toMatchObject({ status: 200 });
  });
});

describe("code that asks for a timer", () => {
  it.each([
    ["setTimeout while evaluated", `(setTimeout(() => {}, 10), ${request(`url: "https://a.test"`)})`],
    ["setInterval in its extractor", request(`url: "https://a.test"`, "() => setInterval(() => {}, 10)")],
    ["a sleep awaited in its extractor", request(`url: "https://a.test"`, "async () => { await new Promise((done) => setImmediate(done)); return 1; }")],
    ["clearTimeout", `(clearTimeout(1), ${request(`url: "https://a.test"`)})`],
  ])("is told that model code has none: %s", async (_case, code) => {
    const name = /(set|clear)\w+/.exec(code)![0];
    await expect(runCustomModelCode(code, [])).rejects.toEqual(noTimers(name));
  });

  it("may still look for one and do without", async () => {
    const code = request(`url: "https://a.test"`, '() => typeof setTimeout === "function" ? "timers" : "none"');
    await expect(runCustomModelCode(code, [])).resolves.toMatchObject({ extracted: "none" });
  });
});

describe("code that asks for more memory than its run may have", () => {
  // A small bound keeps these runs light; the time limits stay the test's own.
  const limits = { memoryBytes: 32 * 1024 * 1024, evaluateMs: inject("testLimitMs"), extractMs: inject("testLimitMs") };
  const grow = "const hog = []; for (;;) hog.push(new Array(1 << 16).fill(hog.length));";

  it.each([
    ["while evaluated", `(() => { ${grow} })()`],
    ["in its extractor", request(`url: "https://a.test"`, `() => { ${grow} }`)],
    ["in its extractor's awaited steps", request(`url: "https://a.test"`, "async () => { const hog = []; for (;;) { hog.push(new Array(1 << 16).fill(1)); await null; } }")],
  ])("is ended with a clear error %s", async (_case, code) => {
    await expect(runCustomModelCode(code, [], {}, limits)).rejects.toEqual(new CustomModelError("模型代码占用内存超过上限（32 MB），已终止"));
  });

  it("leaves the next run an engine that answers", async () => {
    await expect(runCustomModelCode(`(() => { ${grow} })()`, [], {}, limits)).rejects.toBeInstanceOf(CustomModelError);
    await expect(runCustomModelCode(request(`url: "https://a.test"`, "() => 1"), [], {}, limits)).resolves.toMatchObject({ extracted: 1 });
  });

  // The engine throws null where it cannot even make its error; a job's failure only rejects a
  // promise nobody holds. Either way the run ran out, and its answer is not given.
  it.each([
    ["many small objects", `(() => { let list = null; for (;;) list = { next: list }; })()`],
    ["work it queued", `(Promise.resolve().then(() => { ${grow} }), ${request(`url: "https://a.test"`, "() => 1")})`],
    ["an endless promise chain", `(() => { const spin = () => Promise.resolve().then(spin); spin(); return ${request(`url: "https://a.test"`, "() => 1")}; })()`],
    ["an extractor that catches the failure and answers", request(`url: "https://a.test"`, `() => { try { ${grow} } catch { return 1; } }`)],
    // One allocation of twice the bound, refused at once and caught: the run still reached its bound.
    ["code that catches one refused allocation and goes on", `(() => { try { "x".repeat(64 * 2 ** 20) } catch {} return ${request(`url: "https://a.test"`)}; })()`],
    ["an extractor that catches one refused allocation and answers", request(`url: "https://a.test"`, `() => { try { new Uint8Array(64 * 2 ** 20) } catch {} return 1; }`)],
  ])("is ended with the memory error, and no answer, for %s", async (_case, code) => {
    await expect(runCustomModelCode(code, [], {}, limits)).rejects.toEqual(new CustomModelError("模型代码占用内存超过上限（32 MB），已终止"));
  });

  it("tells a null the code throws itself as the code's own failure", async () => {
    await expect(runCustomModelCode("(() => { throw null })()", [], {}, limits)).rejects.toEqual(new CustomModelError("代码解析失败：null"));
  });
});
