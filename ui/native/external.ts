// External programs and services: the editor bridge, HTTP probes and the local agent service.

import { readBodyHead } from "@/kit";
import { invoke, isDesktop } from "./bridge";
import type {
  AgentInstallRequest,
  AgentStartRequest,
  AgentStatus,
  BridgeResult,
  HttpProbeRequest,
  HttpProbeResponse,
  ResolveExport,
} from "./types";

export function openInResolve(request: ResolveExport): Promise<BridgeResult> {
  const { project, videos, images, audios, resolveExe } = request;
  return invoke<BridgeResult>("open_in_resolve", { project, videos, images, audios, resolveExe });
}

export function openInJianying(jianyingExe: string | null): Promise<BridgeResult> {
  return invoke<BridgeResult>("open_in_jianying", { jianyingExe });
}

/** The core answers at most this much of a body; the browser fallback keeps the same limit. */
export const PROBE_BODY_MAX_BYTES = 2 * 1024 * 1024;

/** One HTTP request; outside the desktop application the page sends it itself. */
export function httpProbe(req: HttpProbeRequest): Promise<HttpProbeResponse> {
  if (isDesktop()) return invoke<HttpProbeResponse>("http_probe", { req });
  return probeFromPage(req);
}

async function probeFromPage(req: HttpProbeRequest): Promise<HttpProbeResponse> {
  const headers = new Headers();
  for (const { name, value } of req.headers) {
    if (name.trim() !== "" && !/[\r\n]/.test(value)) headers.append(name, value);
  }
  try {
    const response = await fetch(req.url, {
      method: req.method.trim().toUpperCase() || "GET",
      headers,
      body: req.body,
    });
    // Read no further than the core would: a service answering without end costs no more than the limit.
    const { text: body, complete } = await readBodyHead(response, PROBE_BODY_MAX_BYTES);
    return { status: response.status, ok: response.ok, body, truncated: complete ? null : { reason: "limit" } };
  } catch (error) {
    throw `请求失败: ${error instanceof Error ? error.message : String(error)}`;
  }
}

export function agentStatus(): Promise<AgentStatus> {
  return invoke<AgentStatus>("parvel_agent_status");
}

export function agentInstall(request: AgentInstallRequest): Promise<string> {
  const { version, url, sha256, size } = request;
  return invoke<string>("parvel_agent_install", { version, url, sha256, size });
}

export function agentStart(request: AgentStartRequest): Promise<"started" | "already-running"> {
  const { apiKey, baseUrl, model, envExtra } = request;
  return invoke<"started" | "already-running">("parvel_agent_start", { apiKey, baseUrl, model, envExtra });
}

export async function agentStop(): Promise<void> {
  await invoke("parvel_agent_stop");
}
