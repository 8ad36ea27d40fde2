// The window's one agent state, with real time and sounds.

import { createAgentState } from "../store/agentState";
import { playSound } from "./sounds";

export const pageAgentState = createAgentState({ now: () => Date.now(), play: playSound });
