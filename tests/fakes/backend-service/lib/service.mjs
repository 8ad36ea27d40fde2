// The stand-in's HTTP server: CORS, the API and control routes, result files and the push
// sockets, with a record of every API request (secrets redacted) and one printed line each.
import fs from "node:fs";
import http from "node:http";
import { Accounts } from "./accounts.mjs";
import { NO_ANSWER, apiRoutes } from "./api_routes.mjs";
import { startingModels } from "./catalogue.mjs";
import { controlRoutes } from "./control_routes.mjs";
import { corsHeaders, preflight } from "./cors.mjs";
import { packagePath } from "./agent_package.mjs";
import { ServiceError, badRequest, notFound } from "./errors.mjs";
import { ResultFiles } from "./media.mjs";
import { redactBody, redactTarget } from "./redact.mjs";
import { PushSockets } from "./sockets.mjs";
import { Tasks } from "./tasks.mjs";
import { Wallet } from "./wallet.mjs";

// Generation requests carry their reference media inline.
const BODY_LIMIT = 256 * 1024 * 1024;

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on("data", (chunk) => {
      size += chunk.length;
      if (size > BODY_LIMIT) reject(new ServiceError(413, 41300, "请求体过大"));
      else chunks.push(chunk);
    });
    req.on("end", () => resolve(Buffer.concat(chunks).toString("utf8")));
    req.on("error", reject);
  });
}

function parseJson(text) {
  if (!text) return null;
  try {
    return JSON.parse(text);
  } catch {
    throw badRequest("请求体不是 JSON");
  }
}

function send(res, status, headers, body) {
  const text = body === undefined ? "" : JSON.stringify(body);
  res.writeHead(status, { ...headers, ...(text && { "Content-Type": "application/json; charset=utf-8" }) });
  res.end(text);
}

/**
 * Starts the stand-in on host:port (port 0: one the system picks) and answers
 * {base, close(), service} once it listens. `print` receives one line per request.
 */
export async function startBackendService({ host = "127.0.0.1", port = 0, print = () => {} } = {}) {
  const accounts = new Accounts();
  const wallet = new Wallet();
  const files = new ResultFiles();
  const sockets = new PushSockets(accounts);
  const svc = {
    accounts,
    wallet,
    files,
    sockets,
    received: [],
    answersByKey: new Map(),
    hanging: new Set(),
    endless: { opened: 0, sentBytes: 0 },
    scenario: { models: startingModels(), outcome: {}, generateFaults: [] },
  };
  let base = "";
  svc.tasks = new Tasks({
    files,
    wallet,
    fileUrl: (name) => `${base}/files/${name}`,
    endlessUrl: (name) => `${base}/endless/${name}`,
    push: (task) => sockets.toAccount(task.account, { type: "task", task: Tasks.statusOf(task), wallet: { balance: wallet.balance } }),
  });

  const server = http.createServer((req, res) => {
    handle(req, res, svc).then(
      (status) => status && print(`[backend] ${req.method} ${redactTarget(req.url)} ${status}`),
      (error) => print(`[backend] ${req.method} ${redactTarget(req.url)} failed: ${error.message}`),
    );
  });
  server.on("upgrade", (req, socket, head) => {
    const url = new URL(req.url, "http://stand-in");
    const status = url.pathname === "/ws/chat" ? sockets.upgrade(req, socket, head, url) : (socket.destroy(), 404);
    svc.received.push({ method: "GET", path: redactTarget(req.url), origin: req.headers.origin ?? null, websocket: true, status });
    print(`[backend] WebSocket ${redactTarget(req.url)} ${status}`);
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, resolve);
  });
  const address = server.address();
  base = `http://${address.family === "IPv6" ? `[${address.address}]` : address.address}:${address.port}`;
  svc.base = base;

  return {
    base,
    service: svc,
    async close() {
      svc.tasks.close();
      sockets.close();
      for (const res of svc.hanging) res.destroy();
      server.closeAllConnections?.();
      await new Promise((resolve) => server.close(resolve));
      await files.remove();
    },
  };
}

/** Answers one request; resolves to the status sent (0 when the connection was left alone). */
async function handle(req, res, svc) {
  const url = new URL(req.url, "http://stand-in");
  const origin = req.headers.origin;
  if (req.method === "OPTIONS") {
    const answer = preflight(req.headers);
    record(svc, req, null, answer.status);
    send(res, answer.status, answer.headers);
    return answer.status;
  }
  if (req.method === "GET" && url.pathname.startsWith("/files/")) return serveFile(res, svc, url, origin);
  if (req.method === "GET" && url.pathname.startsWith("/downloads/")) return servePackage(res, svc, url);
  if (req.method === "GET" && url.pathname.startsWith("/endless/")) return serveEndless(req, res, svc, origin);

  const isControl = url.pathname.startsWith("/__control/");
  const routes = isControl ? controlRoutes : apiRoutes;
  const headers = corsHeaders(origin);
  let body = null;
  try {
    if (isControl && origin !== undefined) throw new ServiceError(403, 40300, "the control path takes no requests from pages");
    body = parseJson(await readBody(req));
    if (!isControl) record(svc, req, body);
    const route = routes.find(([method, pattern]) => method === req.method && pattern.test(url.pathname));
    if (!route) throw notFound();
    const request = {
      req,
      res,
      url,
      body,
      match: route[1].exec(url.pathname),
      user: () => svc.accounts.user(req.headers.authorization),
      caller: () => svc.accounts.caller(req.headers.authorization),
    };
    const answer = await route[2](request, svc);
    if (answer === NO_ANSWER) return 0;
    send(res, 200, headers, answer);
    return 200;
  } catch (error) {
    const known = error instanceof ServiceError ? error : new ServiceError(500, 50000, `stand-in failure: ${error.message}`);
    send(res, known.status, headers, known.body);
    return known.status;
  }
}

function record(svc, req, body, status) {
  svc.received.push({
    method: req.method,
    path: redactTarget(req.url),
    origin: req.headers.origin ?? null,
    auth: svc.accounts.labelOf(req.headers.authorization),
    idempotencyKey: req.headers["idempotency-key"] ?? null,
    ...(status !== undefined && { status }),
    body: redactBody(body),
  });
}

/** The published agent package; the installer downloads it natively, so no CORS headers. */
function servePackage(res, svc, url) {
  const pkg = svc.scenario.agentPackage;
  if (!pkg || url.pathname !== packagePath(pkg.version)) {
    send(res, 404, {}, notFound("文件不存在").body);
    return 404;
  }
  res.writeHead(200, { "Content-Type": "application/zip", "Content-Length": pkg.zip.length });
  res.end(pkg.zip);
  return 200;
}

const ENDLESS_ANNOUNCED_BYTES = 3 * 1024 ** 3;
const ENDLESS_CHUNK = Buffer.alloc(1024 * 1024, 0x61);

/** Announces 3 GiB and sends chunks for as long as the reader takes them. */
function serveEndless(req, res, svc, origin) {
  svc.endless.opened++;
  svc.hanging.add(res);
  res.writeHead(200, { ...corsHeaders(origin), "Content-Type": "video/mp4", "Content-Length": ENDLESS_ANNOUNCED_BYTES });
  let open = true;
  res.on("close", () => {
    open = false;
    svc.hanging.delete(res);
  });
  let sent = 0;
  const pump = () => {
    while (open && sent + ENDLESS_CHUNK.length <= ENDLESS_ANNOUNCED_BYTES) {
      sent += ENDLESS_CHUNK.length;
      svc.endless.sentBytes += ENDLESS_CHUNK.length;
      if (!res.write(ENDLESS_CHUNK)) return void res.once("drain", pump);
    }
  };
  pump();
  return 200;
}

function serveFile(res, svc, url, origin) {
  const found = svc.files.lookup(url.pathname.slice("/files/".length));
  if (!found) {
    send(res, 404, corsHeaders(origin), notFound("文件不存在").body);
    return 404;
  }
  res.writeHead(200, { ...corsHeaders(origin), "Content-Type": found.type, "Content-Length": fs.statSync(found.file).size });
  fs.createReadStream(found.file).pipe(res);
  return 200;
}
