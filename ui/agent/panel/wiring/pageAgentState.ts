// The window's one agent state, with real time and sounds, fed by the connection's run reports
// from the moment it exists; its messages are rendered as they arrive. A run ends with the
// connection it was reported on.

import { createAgentState } from "../store/agentState";
import { renderArrivals } from "./messageHtml";
import { agentConnection, registerAgentMessageHandlers } from "./sessionPort";
import { playSound } from "./sounds";

/** A window that draws no frames (hidden, minimised) still takes in its messages, this much later at most. */
const ARRIVALS_LATEST_MS = 250;

/** Runs `take` at the next frame, or after ARRIVALS_LATEST_MS when no frame comes first. */
function atNextFrame(take: () => void): void {
  let taken = false;
  const once = () => {
    if (taken) return;
    taken = true;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
    take();
  };
  const frame = requestAnimationFrame(once);
  const timer = setTimeout(once, ARRIVALS_LATEST_MS);
}

export const pageAgentState = createAgentState({ now: () => Date.now(), play: playSound, afterArrivals: atNextFrame });

registerAgentMessageHandlers(pageAgentState.handlers);
pageAgentState.transcript.subscribe(renderArrivals());
// Closed, or opened on a new session: either way the run shown is not the service's any more.
agentConnection.subscribe(() => pageAgentState.endRun());
