// The stand-in as the page and the tests meet it: the program's start and end, token errors,
// CORS, idempotent task creation with its faults, task outcomes, result files, the push socket
// and what it keeps of secrets.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import WebSocket from "ws";
import { fingerprint } from "../lib/redact.mjs";
import { startBackendService } from "../lib/service.mjs";
import { testLimitMs } from "../../../support/time_scale.mjs";

const SERVER = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "server.mjs");
const APP_ORIGIN = "app://localhost";

async function api(base, target, { method = "GET", token, body, headers = {}, signal } = {}) {
  const response = await fetch(base + target, {
    method,
    signal,
    headers: { ...(token && { Authorization: `Bearer ${token}` }), ...(body !== undefined && { "Content-Type": "application/json" }), ...headers },
    body: body === undefined ? undefined : typeof body === "string" ? body : JSON.stringify(body),
  });
  const text = await response.text();
  return { status: response.status, headers: response.headers, body: text ? JSON.parse(text) : null };
}

/** Polls until `condition` holds, or throws after the tests' common limit. */
async function until(condition, what) {
  const end = Date.now() + testLimitMs();
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

/** A stand-in of its own per group, with a logged-in user and what it printed. */
function standIn() {
  const ctx = { printed: [] };
  before(async () => {
    ctx.running = await startBackendService({ print: (line) => ctx.printed.push(line) });
    ctx.base = ctx.running.base;
    ctx.control = (target, method, body) => api(ctx.base, `/__control/${target}`, { method, body });
    ctx.login = async (email = "u@example.test", password = "pass word") =>
      (await api(ctx.base, "/api/auth/email-login", { method: "POST", body: { email, password } })).body.token;
    ctx.user = await ctx.login();
    ctx.generate = (token, key, params = { prompt: "p" }, model = "gpt-image-2") =>
      api(ctx.base, `/api/media/${encodeURIComponent(model)}/generate`, {
        method: "POST",
        token,
        body: params,
        headers: key ? { "Idempotency-Key": key } : {},
      });
    ctx.status = (id) => api(ctx.base, `/api/media/status?task_id=${encodeURIComponent(id)}`, { token: ctx.user });
  });
  after(() => ctx.running.close());
  return ctx;
}

function openSocket(base, token, headers) {
  const ws = new WebSocket(`${base.replace(/^http/, "ws")}/ws/chat?token=${encodeURIComponent(token)}`, { headers });
  ws.messages = [];
  ws.on("message", (data) => ws.messages.push(data.toString()));
  return ws;
}

test("the program prints its loopback base address first and ends on SIGTERM", async () => {
  const child = spawn(process.execPath, [SERVER, "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const [first] = await new Promise((resolve) => child.stdout.once("data", (chunk) => resolve(chunk.toString().split("\n"))));
  assert.match(first, /^http:\/\/127\.0\.0\.1:\d+$/);
  assert.equal((await api(first, "/api/models")).status, 200);
  child.kill("SIGTERM");
  const [code] = await once(child, "exit");
  assert.equal(code, 0);
});

describe("tokens and error answers", () => {
  const s = standIn();

  test("each kind of bad request gets its status and code", async () => {
    const guest = (await api(s.base, "/api/auth/guest", { method: "POST" })).body.token;
    const cases = [
      ["no token on a user endpoint", "/api/wallet", {}, 401, 40100],
      ["a guest token as bearer", "/api/wallet", { token: guest }, 401, 40100],
      ["a token never handed out", "/api/wallet", { token: "made-up" }, 401, 40101],
      ["a token never handed out, on the catalogue", "/api/models", { token: "made-up" }, 401, 40101],
      ["an unknown path", "/api/nothing", {}, 404, 40400],
      ["a body that is no JSON", "/api/auth/email-login", { method: "POST", body: "{" }, 400, 40000],
      ["a wrong password for a known e-mail", "/api/auth/email-login", { method: "POST", body: { email: "u@example.test", password: "other" } }, 400, 40000],
      ["days outside 1 to 90", "/api/wallet/consume/daily?days=0", { token: s.user }, 400, 40000],
      ["an unknown task", "/api/media/status?task_id=nope", { token: s.user }, 404, 40400],
      ["an unknown model", "/api/media/none/generate", { method: "POST", token: s.user, body: {} }, 404, 40400],
    ];
    for (const [name, target, options, status, code] of cases) {
      const answer = await api(s.base, target, options);
      assert.equal(answer.status, status, name);
      assert.equal(answer.body.code, code, name);
      assert.equal(typeof answer.body.message, "string", name);
    }
  });

  test("expired tokens answer the chosen code until the user logs in again", async () => {
    const token = await s.login("expire@example.test", "pw");
    assert.equal((await api(s.base, "/api/auth/me", { token })).status, 200);
    await s.control("expire-tokens", "POST", { kind: "user", code: 40102 });
    assert.equal((await api(s.base, "/api/auth/me", { token })).body.code, 40102);
    const again = await s.login("expire@example.test", "pw");
    assert.equal((await api(s.base, "/api/auth/me", { token: again })).body.email, "expire@example.test");
  });

  test("profile and password changes are checked and kept", async () => {
    const token = await s.login("profile@example.test", "first-password");
    const put = (target, body) => api(s.base, target, { method: "PUT", token, body });
    assert.equal((await put("/api/users/me", { nickname: "x", phone: null })).status, 400);
    assert.equal((await put("/api/users/me", { nickname: "新名字_1", phone: null })).status, 200);
    assert.equal((await api(s.base, "/api/auth/me", { token })).body.nickname, "新名字_1");
    assert.equal((await put("/api/users/me/password", { newPassword: "second-password", currentPassword: null })).status, 400);
    assert.equal((await put("/api/users/me/password", { newPassword: "second-password", currentPassword: "first-password" })).status, 200);
    assert.equal((await api(s.base, "/api/auth/email-login", { method: "POST", body: { email: "profile@example.test", password: "second-password" } })).status, 200);
  });
});

describe("CORS", () => {
  const s = standIn();
  const preflight = (origin, method, requestHeaders) =>
    fetch(`${s.base}/api/media/m/generate`, {
      method: "OPTIONS",
      headers: { Origin: origin, "Access-Control-Request-Method": method, ...(requestHeaders && { "Access-Control-Request-Headers": requestHeaders }) },
    });

  test("preflights from app://localhost for the page's methods and headers are allowed, others refused", async () => {
    const cases = [
      [APP_ORIGIN, "POST", "authorization,content-type,idempotency-key", 204],
      [APP_ORIGIN, "PUT", "Content-Type, Accept", 204],
      [APP_ORIGIN, "GET", undefined, 204],
      ["http://evil.test", "POST", "content-type", 403],
      ["null", "GET", undefined, 403],
      [APP_ORIGIN, "DELETE", undefined, 403],
      [APP_ORIGIN, "POST", "content-type,x-other", 403],
    ];
    for (const [origin, method, headers, status] of cases) {
      const answer = await preflight(origin, method, headers);
      const label = `${origin} ${method} ${headers}`;
      assert.equal(answer.status, status, label);
      assert.equal(answer.headers.get("access-control-allow-origin"), status === 204 ? APP_ORIGIN : null, label);
      if (status === 204) {
        assert.match(answer.headers.get("access-control-allow-headers"), /idempotency-key/);
        assert.match(answer.headers.get("access-control-allow-methods"), /PUT/);
      }
    }
  });

  test("answers, errors included, name the page's origin; the control path refuses pages", async () => {
    const fromPage = { headers: { Origin: APP_ORIGIN } };
    assert.equal((await api(s.base, "/api/models", fromPage)).headers.get("access-control-allow-origin"), APP_ORIGIN);
    assert.equal((await api(s.base, "/api/wallet", fromPage)).headers.get("access-control-allow-origin"), APP_ORIGIN);
    assert.equal((await api(s.base, "/api/models", { headers: { Origin: "http://evil.test" } })).headers.get("access-control-allow-origin"), null);
    assert.equal((await api(s.base, "/__control/tasks", fromPage)).status, 403);
  });
});

describe("creating tasks", () => {
  const s = standIn();

  test("a repeated Idempotency-Key answers the first task and charges once", async () => {
    await s.control("balance", "PUT", { balance: 100 });
    const first = await s.generate(s.user, "key-1", { prompt: "p", resolution: "4K", n: "2" });
    assert.deepEqual(first.body, { taskId: first.body.taskId, deduct: 30, balance: 70 });
    const again = await s.generate(s.user, "key-1", { prompt: "p", resolution: "4K", n: "2" });
    assert.equal(again.body.taskId, first.body.taskId);
    assert.equal((await api(s.base, "/api/wallet", { token: s.user })).body.balance, 70);
    const other = await s.generate(s.user, "key-2");
    assert.notEqual(other.body.taskId, first.body.taskId);
  });

  test("a dropped or hung request has made its task, which a retry with the key gets", async () => {
    for (const fault of ["drop", "hang"]) {
      const key = `faulty-${fault}`;
      const before = (await s.control("tasks")).body.length;
      await s.control("generate-faults", "POST", [{ fault }]);
      const giveUp = new AbortController();
      const request = api(s.base, `/api/media/gpt-image-2/generate`, {
        method: "POST",
        token: s.user,
        body: { prompt: fault },
        headers: { "Idempotency-Key": key },
        signal: giveUp.signal,
      });
      // The client gives up on the hung request once the stand-in has it.
      if (fault === "hang") {
        await until(async () => (await s.control("tasks")).body.length > before, "the hung request to arrive");
        giveUp.abort();
      }
      // Node versions differ in how an aborted fetch fails.
      const expected = fault === "hang" ? (error) => ["TimeoutError", "AbortError"].includes(error.name) : TypeError;
      await assert.rejects(request, expected, fault);
      const made = (await s.control("tasks")).body;
      assert.equal(made.length, before + 1, fault);
      const retry = await s.generate(s.user, key, { prompt: fault });
      assert.equal(retry.body.taskId, made.at(-1).id, fault);
      assert.equal((await s.control("tasks")).body.length, before + 1, fault);
    }
  });

  test("parameters are checked against the model's schema", async () => {
    await s.control("balance", "PUT", { balance: 10000 });
    const image = "data:image/png;base64,iVBORw0KGgo=";
    const cases = [
      ["gpt-image-2", { prompt: "p", n: "4", resolution: "4K", images: [image, image] }, 200],
      ["gpt-image-2", { prompt: "p", images: [image, image, image, image, image] }, 400],
      ["gpt-image-2", { prompt: "p", images: ["https://cdn.test/a.png"] }, 400],
      ["gpt-image-2", { prompt: "p", n: "3" }, 400],
      ["gpt-image-2", { prompt: "p", count: "1张" }, 400],
      ["MiniMax-H3", { prompt: "p", kind: "reference", videos: ["data:video/mp4;base64,"], audios: ["data:audio/mpeg;base64,"] }, 200],
      ["MiniMax-H3", { prompt: "p", kind: "frames", images: [image], duration: "10" }, 200],
      ["MiniMax-H3", { prompt: " ", kind: "text" }, 400],
      ["MiniMax-H3", { prompt: "p", kind: "frames", duration: "12" }, 400],
      ["MiniMax-H3", { prompt: "p", kind: "extend" }, 400],
      ["MiniMax-H3", { prompt: "p" }, 400],
      ["voice-enrollment", { prompt: "p", voice: "male" }, 200],
      ["voice-enrollment", { prompt: "p", voice: "robot" }, 400],
    ];
    for (const [model, params, status] of cases) {
      const answer = await s.generate(s.user, null, params, model);
      assert.equal(answer.status, status, `${model} ${JSON.stringify(params)}: ${answer.body.message}`);
    }
  });

  test("a price above the balance and a queued error code answer 40201 and its kin", async () => {
    await s.control("balance", "PUT", { balance: 3 });
    assert.equal((await s.generate(s.user, "poor")).body.code, 40201);
    await s.control("balance", "PUT", { balance: 100 });
    await s.control("generate-faults", "POST", [{ code: 40201 }, { code: 40101 }]);
    assert.deepEqual([(await s.generate(s.user)).status, (await s.generate(s.user)).body.code], [402, 40101]);
    assert.equal((await s.generate(s.user)).status, 200);
    assert.equal((await s.control("generate-faults", "POST", [{ fault: "explode" }])).status, 400);
    assert.equal((await s.control("generate-faults", "POST", [{ status: 404, message: "x" }])).status, 400);
    await s.control("generate-faults", "POST", [{ status: 503, message: "上游不可用" }]);
    const failed = await s.generate(s.user);
    assert.deepEqual([failed.status, failed.body], [503, { message: "上游不可用", code: 50000 }]);
  });
});

describe("task outcomes", () => {
  const s = standIn();
  const finished = async (id) => until(async () => {
    const { body } = await s.status(id);
    return body.status !== "PENDING" && body.status !== "RUNNING" ? body : null;
  }, `task ${id} to end`);

  test("four results with one failed item: three distinct PNGs, the item refunded", async () => {
    await s.control("balance", "PUT", { balance: 100 });
    await s.control("outcome", "PUT", { failedItems: [2] });
    const { body } = await s.generate(s.user, null, { prompt: "p", n: "4" });
    assert.equal(body.deduct, 20);
    const status = await finished(body.taskId);
    assert.equal(status.status, "SUCCESS");
    assert.deepEqual(status.items.map((i) => i.status), ["SUCCESS", "REFUNDED", "SUCCESS", "SUCCESS"]);
    assert.equal(status.resultUrls.length, 3);
    const files = await Promise.all(status.resultUrls.map(async (url) => Buffer.from(await (await fetch(url)).arrayBuffer())));
    for (const file of files) assert.deepEqual([...file.subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47]);
    assert.equal(new Set(files.map((f) => f.toString("base64"))).size, 3);
    assert.equal((await api(s.base, "/api/wallet", { token: s.user })).body.balance, 85);
  });

  test("a refund ends the task REFUNDED with its amount and gives the balance back", async () => {
    await s.control("balance", "PUT", { balance: 100 });
    await s.control("outcome", "PUT", { refundAmount: 5 });
    const { body } = await s.generate(s.user);
    const status = await finished(body.taskId);
    assert.deepEqual([status.status, status.refundAmount, status.resultUrls], ["REFUNDED", 5, []]);
    assert.equal((await api(s.base, "/api/wallet", { token: s.user })).body.balance, 100);
  });

  test("a vanished task answers 40400; a never-ending one keeps running until a test finishes it", async () => {
    await s.control("outcome", "PUT", { vanish: true });
    const gone = (await s.generate(s.user)).body.taskId;
    assert.deepEqual([(await s.status(gone)).status, (await s.status(gone)).body.code], [404, 40400]);
    await s.control("outcome", "PUT", { never: true, progress: [40], stepMs: 10 });
    const stuck = (await s.generate(s.user)).body.taskId;
    await until(async () => (await s.status(stuck)).body.progress === 40, "progress 40");
    // Ten of the stand-in's steps later (its timers run in this process, the earlier ones first).
    await new Promise((r) => setTimeout(r, 10 * 10));
    assert.equal((await s.status(stuck)).body.status, "RUNNING");
    await s.control(`tasks/${stuck}`, "PUT", { never: false, progress: [] });
    assert.equal((await finished(stuck)).status, "SUCCESS");
    assert.equal((await s.control("outcome", "PUT", { results: "many" })).status, 400);
  });

  test("an endless result announces 3 GiB and streams on until the reader lets go, each opening counted", async () => {
    await s.control("outcome", "PUT", { endless: true });
    const { body } = await s.generate(s.user, null, { prompt: "p", kind: "text" }, "MiniMax-H3");
    const status = await finished(body.taskId);
    const controller = new AbortController();
    const file = await fetch(status.resultUrl, { signal: controller.signal });
    assert.equal(file.headers.get("content-length"), String(3 * 1024 ** 3));
    const reader = file.body.getReader();
    let read = 0;
    while (read < 8 * 1024 * 1024) read += (await reader.read()).value.byteLength;
    controller.abort();
    const { body: endless } = await s.control("endless");
    assert.equal(endless.opened, 1);
    assert.ok(endless.sentBytes >= read, `${endless.sentBytes} bytes sent`);
    await s.control("outcome", "PUT", {});
  });

  test("video and audio results are real one-second files", async () => {
    await s.control("outcome", "PUT", {});
    const cases = [
      ["MiniMax-H3", { prompt: "p", kind: "text", duration: "5" }, "video/mp4", (b) => b.subarray(4, 8).toString() === "ftyp"],
      ["voice-enrollment", { prompt: "p" }, "audio/mpeg", (b) => b.subarray(0, 3).toString() === "ID3" || b[0] === 0xff],
    ];
    for (const [model, params, type, looksRight] of cases) {
      const { body } = await s.generate(s.user, null, params, model);
      const status = await finished(body.taskId);
      const file = await fetch(status.resultUrl);
      assert.equal(file.headers.get("content-type"), type, model);
      assert.ok(looksRight(Buffer.from(await file.arrayBuffer())), model);
    }
  });
});

describe("push socket", () => {
  const s = standIn();

  test("a task's progress, per item too, and its end reach its user's socket with the wallet", async () => {
    const ws = openSocket(s.base, s.user, { Origin: APP_ORIGIN });
    await once(ws, "open");
    await s.control("outcome", "PUT", { progress: [30, 60], stepMs: 20, results: 2 });
    const { body } = await s.generate(s.user);
    const messages = await until(() => {
      const tasks = ws.messages.map((m) => JSON.parse(m)).filter((m) => m.type === "task" && m.task.id === body.taskId);
      return tasks.at(-1)?.task.status === "SUCCESS" ? tasks : null;
    }, "the task's last message", 10000);
    assert.deepEqual(messages.map((m) => m.task.progress), [30, 60, 100]);
    assert.deepEqual(messages.map((m) => m.task.items.map((i) => `${i.status} ${i.progress}`)), [
      ["RUNNING 30", "RUNNING 30"],
      ["RUNNING 60", "RUNNING 60"],
      ["SUCCESS 100", "SUCCESS 100"],
    ]);
    assert.equal(messages.at(-1).wallet.balance, body.balance);
    ws.close();
  });

  test("ping is answered, catalogue changes and pushed messages reach every socket", async () => {
    const guest = (await api(s.base, "/api/auth/guest", { method: "POST" })).body.token;
    const sockets = [openSocket(s.base, guest), openSocket(s.base, s.user)];
    await Promise.all(sockets.map((ws) => once(ws, "open")));
    assert.deepEqual((await s.control("sockets")).body.map((e) => e.token).sort(), ["guest-1", "user-1"]);
    sockets[0].send("ping");
    await s.control("models", "PUT", []);
    assert.deepEqual((await api(s.base, "/api/models")).body, []);
    await s.control("push", "POST", { message: "not json" });
    await until(() => sockets.every((ws) => ws.messages.includes("not json")), "the pushed text");
    assert.deepEqual(sockets[0].messages, ["pong", '{"type":"models"}', "not json"]);
    assert.deepEqual(sockets[1].messages, ['{"type":"models"}', "not json"]);
    await s.control("expire-tokens", "POST", { kind: "guest", code: 40101 });
    const [code] = await once(sockets[0], "close");
    assert.equal(code, 4001);
    sockets[1].close();
  });

  test("a socket without a valid token or from another origin is refused", async () => {
    const cases = [
      ["", {}, 401],
      ["made-up", {}, 401],
      [s.user, { Origin: "http://evil.test" }, 403],
    ];
    for (const [token, headers, status] of cases) {
      const ws = openSocket(s.base, token, headers);
      const [, response] = await once(ws, "unexpected-response");
      assert.equal(response.statusCode, status, `${token} ${JSON.stringify(headers)}`);
    }
  });
});

test("what the stand-in keeps and prints of requests holds no token or password", async () => {
  const printed = [];
  const running = await startBackendService({ print: (line) => printed.push(line) });
  try {
    const password = "  secret with blanks ";
    const { token } = (await api(running.base, "/api/auth/email-login", { method: "POST", body: { email: "r@example.test", password } })).body;
    await api(running.base, "/api/wallet", { token });
    const ws = openSocket(running.base, token);
    await once(ws, "open");
    ws.close();
    const received = (await api(running.base, "/__control/requests")).body;
    assert.equal(received[0].body.password, fingerprint(password));
    assert.equal(received[1].auth, "user-1");
    assert.equal(received[2].path, "/ws/chat?token=<redacted>");
    const everything = JSON.stringify(received) + printed.join("\n");
    for (const secret of [token, password.trim(), encodeURIComponent(token)]) assert.ok(!everything.includes(secret), "a secret leaked");
  } finally {
    await running.close();
  }
});

describe("the agent package", () => {
  const ctx = standIn();

  test("is published with a manifest that describes the zip served, executable inside and past 1 MiB", async () => {
    assert.equal((await api(ctx.base, "/api/app/download/agent-latest.json")).status, 404);
    const executable = process.execPath;
    assert.equal((await ctx.control("agent-package", "PUT", { version: "2.0.0", executable })).status, 200);
    const manifest = (await api(ctx.base, "/api/app/download/agent-latest.json")).body;
    const zip = Buffer.from(await (await fetch(manifest.url)).arrayBuffer());
    assert.equal(manifest.version, "2.0.0");
    assert.equal(manifest.size, zip.length);
    assert.ok(zip.length > 1024 * 1024);
    const { createHash } = await import("node:crypto");
    assert.equal(manifest.sha256, createHash("sha256").update(zip).digest("hex"));
    const { execFileSync } = await import("node:child_process");
    const fs = await import("node:fs");
    const os = await import("node:os");
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "agent-zip-"));
    try {
      fs.writeFileSync(path.join(dir, "p.zip"), zip);
      execFileSync("python3", ["-c", "import zipfile,sys; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])", path.join(dir, "p.zip"), dir]);
      assert.deepEqual(fs.readFileSync(path.join(dir, "agent/bin/parvel-agent")), fs.readFileSync(executable));
      const central = zip.indexOf(Buffer.from([0x50, 0x4b, 0x01, 0x02]));
      assert.equal((zip.readUInt32LE(central + 38) >>> 16) & 0o777, 0o755);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
