// The agent's run reports ("task", "working", "assistant") as events for whoever shows them. The
// values are those found at each message's positions, unchecked.

export type AgentEvent =
  | { type: "task"; runId: unknown; status: unknown }
  | { type: "working"; text: unknown }
  | { type: "assistant"; message: unknown; seconds: unknown };

export type AgentEventListener = (event: AgentEvent) => void;

export interface RunReports {
  subscribe(listener: AgentEventListener): () => void;
  /** The incoming handlers of the three run reports. */
  handlers: {
    task(runId?: unknown, status?: unknown): void;
    working(_1?: unknown, _2?: unknown, text?: unknown): void;
    assistant(_1?: unknown, message?: unknown, seconds?: unknown): void;
  };
}

export function createRunReports(): RunReports {
  const listeners = new Set<AgentEventListener>();
  const emit = (event: AgentEvent) => {
    for (const listener of [...listeners]) listener(event);
  };
  return {
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    handlers: {
      task: (runId, status) => emit({ type: "task", runId, status }),
      working: (_1, _2, text) => emit({ type: "working", text }),
      assistant: (_1, message, seconds) => emit({ type: "assistant", message, seconds }),
    },
  };
}
