// The two connection tests of the AI configuration: one tiny request to the provider, whose answer
// becomes a result text. They never throw.

import { textStart } from "@/kit";
import type { AiSettings } from "../wiring/records";

export type TestResult = { kind: "run" | "ok" | "fail"; text: string };

export interface ProbeRequest {
  url: string;
  method: string;
  headers: { name: string; value: string }[];
  body?: string;
}

export interface ProbeAnswer {
  status?: number;
  ok: boolean;
  body: string;
}

export type Probe = (request: ProbeRequest) => Promise<ProbeAnswer>;

export const TEST_RUNNING: TestResult = { kind: "run", text: "正在测试…" };
const TEXT_LIMIT = 140;

/** The base address without trailing slashes, ending in "/v1" once. */
function v1Base(baseUrl: string): string {
  const base = baseUrl.replace(/\/+$/, "");
  return base.endsWith("/v1") ? base : `${base}/v1`;
}

const JSON_HEADER = { name: "Content-Type", value: "application/json" };

function chatCompletionsRequest(key: string, baseUrl: string, model: string): ProbeRequest {
  return {
    url: `${v1Base(baseUrl)}/chat/completions`,
    method: "POST",
    headers: [{ name: "Authorization", value: `Bearer ${key}` }, JSON_HEADER],
    body: JSON.stringify({ model, messages: [{ role: "user", content: "ping" }], max_tokens: 1 }),
  };
}

function messagesRequest(key: string, baseUrl: string, model: string): ProbeRequest {
  return {
    url: `${v1Base(baseUrl)}/messages`,
    method: "POST",
    headers: [{ name: "x-api-key", value: key }, { name: "anthropic-version", value: "2023-06-01" }, JSON_HEADER],
    body: JSON.stringify({ model, max_tokens: 1, messages: [{ role: "user", content: "ping" }] }),
  };
}

/** The request of a test, or the result that says what is missing. */
export type TestPlan = { request: ProbeRequest } | { missing: TestResult };

/** The main test always speaks the chat-completions form, whatever protocol is set. */
export function mainTestPlan(ai: AiSettings): TestPlan {
  const [key, baseUrl, model] = [ai.apiKey, ai.baseUrl, ai.model].map((value) => value.trim()) as [string, string, string];
  if (!key || !baseUrl || !model) return { missing: { kind: "fail", text: "请先填写 API Key / Base URL / 默认模型" } };
  return { request: chatCompletionsRequest(key, baseUrl, model) };
}

/** Each judge value falls back to the main one. */
export function judgeTestPlan(ai: AiSettings): TestPlan {
  const a = ai.advanced;
  const pick = (own: string, main: string) => own.trim() || main.trim();
  const key = pick(a.checkApiKey, ai.apiKey);
  const baseUrl = pick(a.checkBaseUrl, ai.baseUrl);
  const model = pick(a.checkModelName, ai.model);
  const protocol = pick(a.checkProtocol, a.protocol) || "openai";
  if (!key || !baseUrl || !model) return { missing: { kind: "fail", text: "请先填写 API Key / Base URL / 模型" } };
  const request = protocol === "openai" ? chatCompletionsRequest(key, baseUrl, model) : messagesRequest(key, baseUrl, model);
  return { request };
}

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : String(error);
}

export async function runConnectionTest(plan: TestPlan, probe: Probe): Promise<TestResult> {
  if ("missing" in plan) return plan.missing;
  try {
    const answer = await probe(plan.request);
    const status = answer.status ?? "?";
    if (typeof answer.status === "number" && answer.status >= 200 && answer.status <= 299) {
      return { kind: "ok", text: `连接成功（HTTP ${status}）` };
    }
    return { kind: "fail", text: `HTTP ${status}：${textStart(answer.body, TEXT_LIMIT)}` };
  } catch (error) {
    return { kind: "fail", text: textStart(errorText(error), TEXT_LIMIT) };
  }
}
