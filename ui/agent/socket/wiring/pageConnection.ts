// The page's one agent connection: the web view's WebSocket and timers, the shown workflow as the
// session, the saved API key, and the tools and run reports as its incoming handlers.

import { getSettings } from "@/persistence";
import { showToast } from "@/widgets";
import { getCurrentWorkflowId } from "@/workflows";
import { runPageTool } from "../../tools/wiring/pageTools";
import { createAgentConnection, type AgentClock, type AgentSocket } from "../connection";
import { agentSocketUrl } from "../model/endpoint";
import { FRAME_BOUNDS } from "../model/incoming";
import { readAgentStatus } from "./agentStatus";
import { runReportHandlers } from "./runReportHandlers";

const pageClock: AgentClock = {
  now: () => Date.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  setInterval: (run, ms) => setInterval(run, ms),
};

const FRAME_TOO_LONG_MESSAGE = `AI 服务发来的一条消息过长（超过 ${FRAME_BOUNDS.maxChars / (1024 * 1024)} MB），未读取`;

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
  // One toast stands for a run of them.
  frameTooLong: () => showToast("error", FRAME_TOO_LONG_MESSAGE, { id: "agent-frame-too-long" }),
});

export const updateAgentWsGate = connection.updateGate;
export const initWebSocket = connection.initWebSocket;
export const session = connection.session;
export const agentConnection = connection.state;
