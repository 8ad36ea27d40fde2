// The page's one agent connection: the web view's WebSocket and timers, the shown workflow as the
// session, the saved API key, and the tools and run reports as its incoming handlers.

import { getSettings } from "@/persistence";
import { getCurrentWorkflowId } from "@/workflows";
import { runPageTool } from "../../tools/wiring/pageTools";
import { createAgentConnection, type AgentClock, type AgentSocket } from "../connection";
import { agentSocketUrl } from "../model/endpoint";
import { readAgentStatus } from "./agentStatus";
import { runReportHandlers } from "./runReportHandlers";

const pageClock: AgentClock = {
  now: () => Date.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  setInterval: (run, ms) => setInterval(run, ms),
};

const connection = createAgentConnection({
  url: agentSocketUrl(),
  openSocket: (url) => new WebSocket(url) as unknown as AgentSocket,
  clock: pageClock,
  sessionId: getCurrentWorkflowId,
  readStatus: readAgentStatus,
  apiKey: () => getSettings().ai.apiKey,
  handlers: {
    ...runReportHandlers,
    toolStarted: (_1, toolCallId, name, args) => runPageTool(name, toolCallId, true, args, connection.session),
    tool: (_1, toolCallId, name, args) => runPageTool(name, toolCallId, false, args, connection.session),
  },
});

export const updateAgentWsGate = connection.updateGate;
export const initWebSocket = connection.initWebSocket;
export const session = connection.session;
export const agentConnection = connection.state;
