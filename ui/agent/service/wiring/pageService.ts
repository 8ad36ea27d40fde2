// The window's agent service control on the native commands, the saved settings, the backend and
// the page's toasts.

import { apiRequest } from "@/backend";
import { agentInstall, agentStart, agentStop, isDesktop, onAgentProgress } from "@/native";
import { getSettings } from "@/persistence";
import { dismissToast, showToast } from "@/widgets";
import { openAgentGate, readAgentStatus } from "../../panel/wiring/sessionPort";
import { pageAgentState } from "../../panel/wiring/pageAgentState";
import { createAutoUpdate } from "../autoUpdate";
import { createAgentService, type AgentServicePorts } from "../control";
import { MANIFEST_PATH, type AgentManifest } from "../model/manifest";

async function fetchManifest(): Promise<AgentManifest> {
  const manifest = await apiRequest<AgentManifest | null>(MANIFEST_PATH, { anonymous: true });
  if (manifest === null || typeof manifest !== "object") throw new Error("no manifest");
  return manifest;
}

const ports: AgentServicePorts = {
  desktop: isDesktop,
  status: readAgentStatus,
  install: agentInstall,
  start: agentStart,
  stop: agentStop,
  onProgress: onAgentProgress,
  fetchManifest,
  savedAi: () => getSettings().ai,
  openGate: openAgentGate,
  toast: (kind, message, options) => void showToast(kind, message, options),
  dismissToast,
};

export const pageAgentService = createAgentService(ports);
export const { differingAgentFields, getAgentStatus } = pageAgentService;

export const pageAutoUpdate = createAutoUpdate(pageAgentService, ports, {
  get: () => pageAgentState.runState.getState().status,
  subscribe: (listener) => pageAgentState.runState.subscribe((state, previous) => {
    if (state.status !== previous.status) listener(state.status);
  }),
});

export const savedAiSettings = () => getSettings().ai;
export { fetchManifest as fetchAgentManifest };
