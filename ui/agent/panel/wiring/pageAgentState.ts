// The window's one agent state, with real time and sounds, fed by the connection's run reports
// from the moment it exists; its messages are rendered as they arrive.

import { createAgentState } from "../store/agentState";
import { renderArrivals } from "./messageHtml";
import { registerAgentMessageHandlers } from "./sessionPort";
import { playSound } from "./sounds";

export const pageAgentState = createAgentState({ now: () => Date.now(), play: playSound });

registerAgentMessageHandlers(pageAgentState.handlers);
pageAgentState.transcript.subscribe(renderArrivals());
