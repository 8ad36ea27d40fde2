// The control path, /__control/...: what tests set up and read. Requests that carry an Origin
// (a page) are refused, so that only the test process drives it.
import fs from "node:fs";
import { agentPackage } from "./agent_package.mjs";
import { badRequest, errorOfCode } from "./errors.mjs";
import { DEFAULT_OUTCOME } from "./tasks.mjs";

const FAULTS = ["hang", "drop"];

/** An outcome from a test's JSON: only known keys, each of its default's type. */
function outcomeOf(body) {
  if (!body || typeof body !== "object" || Array.isArray(body)) throw badRequest("outcome must be an object");
  for (const [key, value] of Object.entries(body)) {
    if (!(key in DEFAULT_OUTCOME)) throw badRequest(`unknown outcome key ${key}`);
    const expected = DEFAULT_OUTCOME[key];
    const fits = Array.isArray(expected) ? Array.isArray(value) && value.every(Number.isFinite)
      : expected === null ? Number.isInteger(value) && value >= 0 : typeof value === typeof expected;
    if (!fits) throw badRequest(`outcome key ${key} has the wrong type`);
  }
  return body;
}

function faultOf(entry) {
  if (FAULTS.includes(entry?.fault) || errorOfCode(entry?.code)) return entry;
  if (Number.isInteger(entry?.status) && entry.status >= 500 && entry.status <= 599 && typeof entry.message === "string") return entry;
  throw badRequest(
    `a fault is {"fault": "hang" | "drop"}, {"code": 40100 | 40101 | 40102 | 40201 | 40300} or {"status": 500-599, "message": text}`,
  );
}

export const controlRoutes = [
  [
    "PUT",
    /^\/__control\/models$/,
    ({ body }, svc) => {
      if (!Array.isArray(body)) throw badRequest("the catalogue must be an array");
      svc.scenario.models = body;
      svc.sockets.broadcast({ type: "models" });
      return {};
    },
  ],
  [
    "PUT",
    /^\/__control\/balance$/,
    ({ body }, svc) => {
      if (!Number.isFinite(body?.balance)) throw badRequest("balance must be a number");
      svc.wallet.balance = body.balance;
      return {};
    },
  ],
  [
    "PUT",
    /^\/__control\/outcome$/,
    ({ body }, svc) => {
      svc.scenario.outcome = outcomeOf(body);
      return {};
    },
  ],
  [
    "PUT",
    /^\/__control\/tasks\/([^/]+)$/,
    ({ body, match }, svc) => {
      const task = svc.tasks.get(decodeURIComponent(match[1]));
      if (!task) throw badRequest("no such task");
      svc.tasks.change(task, outcomeOf(body));
      return {};
    },
  ],
  ["GET", /^\/__control\/tasks$/, (_r, svc) => svc.tasks.list()],
  ["GET", /^\/__control\/endless$/, (_r, svc) => svc.endless],
  [
    "POST",
    /^\/__control\/generate-faults$/,
    ({ body }, svc) => {
      if (!Array.isArray(body)) throw badRequest("faults must be an array");
      svc.scenario.generateFaults.push(...body.map(faultOf));
      return {};
    },
  ],
  [
    "POST",
    /^\/__control\/expire-tokens$/,
    ({ body }, svc) => {
      if (!["user", "guest"].includes(body?.kind) || ![40101, 40102].includes(body?.code))
        throw badRequest('expire {"kind": "user" | "guest", "code": 40101 | 40102}');
      svc.sockets.closeTokens(svc.accounts.expire(body.kind, body.code));
      return {};
    },
  ],
  [
    "POST",
    /^\/__control\/push$/,
    ({ body }, svc) => {
      if (body?.message === undefined) throw badRequest("push {message}");
      svc.sockets.broadcast(body.message);
      return {};
    },
  ],
  ["GET", /^\/__control\/sockets$/, (_r, svc) => svc.sockets.list()],
  [
    "PUT",
    /^\/__control\/agent-package$/,
    ({ body }, svc) => {
      if (typeof body?.version !== "string" || typeof body?.executable !== "string" || !fs.existsSync(body.executable))
        throw badRequest('publish {"version", "executable" (an existing file)}');
      svc.scenario.agentPackage = agentPackage(body.version, body.executable);
      return { size: svc.scenario.agentPackage.zip.length, sha256: svc.scenario.agentPackage.sha256 };
    },
  ],
  ["GET", /^\/__control\/requests$/, (_r, svc) => svc.received],
];
