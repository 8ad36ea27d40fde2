// The backend endpoints the page calls. Each handler answers the JSON of a 200 answer, throws a
// ServiceError for an error answer, or answers NO_ANSWER when it has dealt with the connection.
import { manifestOf } from "./agent_package.mjs";
import { callPrice, mediaKind } from "./catalogue.mjs";
import { paramsProblem } from "./params.mjs";
import { accessDenied, badRequest, errorOfCode, insufficientBalance, notFound, serverError } from "./errors.mjs";
import { Tasks } from "./tasks.mjs";

export const NO_ANSWER = Symbol("no answer");

const isObject = (value) => value !== null && typeof value === "object" && !Array.isArray(value);
const NICKNAME = /^[\p{Script=Han}A-Za-z0-9_-]{2,32}$/u;

function objectBody(body) {
  if (!isObject(body)) throw badRequest("请求体必须是 JSON 对象");
  return body;
}

function wholeDays(text) {
  const days = /^\d+$/.test(text ?? "") ? Number(text) : NaN;
  if (!(days >= 1 && days <= 90)) throw badRequest("days 必须是 1 到 90 的整数");
  return days;
}

/** [method, path pattern, handler(request, service)]; `request` has {req, res, url, match, body, user()}. */
export const apiRoutes = [
  [
    "GET",
    /^\/api\/app\/download\/agent-latest\.json$/,
    (_r, svc) => {
      if (!svc.scenario.agentPackage) throw notFound("安装包尚未发布");
      return manifestOf(svc.scenario.agentPackage, svc.base);
    },
  ],
  ["POST", /^\/api\/auth\/guest$/, (_r, svc) => ({ token: svc.accounts.guestToken() })],
  [
    "POST",
    /^\/api\/auth\/email-login$/,
    ({ body }, svc) => {
      const { email, password } = objectBody(body);
      return { token: svc.accounts.login(email, password) };
    },
  ],
  [
    "GET",
    /^\/api\/auth\/me$/,
    (r) => {
      const { nickname, email, username, phone } = r.user();
      return { nickname, email, username, phone };
    },
  ],
  [
    "PUT",
    /^\/api\/users\/me$/,
    (r) => {
      const account = r.user();
      const { nickname = null, phone = null } = objectBody(r.body);
      if (nickname !== null && !NICKNAME.test(nickname)) throw badRequest("昵称需为 2-32 位中英文、数字、_ 或 -");
      Object.assign(account, { nickname, phone });
      return {};
    },
  ],
  [
    "PUT",
    /^\/api\/users\/me\/password$/,
    (r) => {
      const account = r.user();
      const { newPassword, currentPassword } = objectBody(r.body);
      if (typeof newPassword !== "string" || newPassword.length < 8 || newPassword.length > 64) throw badRequest("新密码需为 8-64 位");
      if (currentPassword !== account.password) throw badRequest("当前密码错误");
      account.password = newPassword;
      return {};
    },
  ],
  [
    "GET",
    /^\/api\/models$/,
    (r, svc) => {
      r.caller();
      return svc.scenario.models;
    },
  ],
  ["POST", /^\/api\/media\/([^/]+)\/generate$/, generate],
  [
    "GET",
    /^\/api\/media\/status$/,
    (r, svc) => {
      const account = r.user();
      const task = svc.tasks.get(r.url.searchParams.get("task_id") ?? "");
      if (!task || task.outcome.vanish) throw notFound("任务不存在");
      if (task.account !== account) throw accessDenied();
      return Tasks.statusOf(task);
    },
  ],
  [
    "GET",
    /^\/api\/wallet$/,
    (r, svc) => {
      r.user();
      return svc.wallet.summary();
    },
  ],
  [
    "GET",
    /^\/api\/wallet\/consume\/daily$/,
    (r, svc) => {
      r.user();
      return svc.wallet.daily(wholeDays(r.url.searchParams.get("days")));
    },
  ],
  [
    "GET",
    /^\/api\/wallet\/consume\/hourly$/,
    (r, svc) => {
      r.user();
      return svc.wallet.hourly();
    },
  ],
  [
    "POST",
    /^\/api\/translate$/,
    (r) => {
      r.user();
      const { text } = objectBody(r.body);
      if (typeof text !== "string") throw badRequest("text 必须是文本");
      return { text: `[EN] ${text}` };
    },
  ],
];

/**
 * Creates a task, or answers the one an earlier request with the same "Idempotency-Key" made.
 * A fault a test queued applies to this request: an error answer, or, once the task exists,
 * an answer that never comes ("hang") or a connection closed without one ("drop").
 */
function generate(r, svc) {
  const account = r.user();
  const fault = svc.scenario.generateFaults.shift();
  if (fault?.code) throw errorOfCode(fault.code);
  if (fault?.status) throw serverError(fault.status, fault.message);
  const key = r.req.headers["idempotency-key"] || null;
  const remembered = key && svc.answersByKey.get(`${account.id}\n${key}`);
  const answer = remembered || createTask(r, svc, account, key);
  if (fault?.fault === "drop") {
    r.req.socket.destroy();
    return NO_ANSWER;
  }
  if (fault?.fault === "hang") {
    svc.hanging.add(r.res);
    return NO_ANSWER;
  }
  return answer;
}

function createTask(r, svc, account, key) {
  const code = decodeURIComponent(r.match[1]);
  const model = svc.scenario.models.find((m) => m.code === code && m.enabled && mediaKind(m));
  if (!model) throw notFound("模型不存在或已停用");
  const params = objectBody(r.body);
  const problem = paramsProblem(model, params);
  if (problem) throw badRequest(problem);
  const deduct = callPrice(model, params);
  if (deduct > svc.wallet.balance) throw insufficientBalance();
  svc.wallet.charge(deduct);
  const task = svc.tasks.create({ account, model: code, kind: mediaKind(model), params, deduct, key, outcome: svc.scenario.outcome });
  const answer = { taskId: task.id, deduct, balance: svc.wallet.balance };
  if (key) svc.answersByKey.set(`${account.id}\n${key}`, answer);
  return answer;
}
