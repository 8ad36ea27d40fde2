// The handlers of the agent's run reports ("task", "working", "assistant"), given by whoever shows
// them; they get the values by position, as every incoming handler does. Until one is given its
// reports are dropped.

type RunReportName = "task" | "working" | "assistant";
type Handler = (...values: unknown[]) => void;

const handlers: Record<RunReportName, Handler> = {
  task: () => {},
  working: () => {},
  assistant: () => {},
};

export function registerAgentMessageHandlers(given: Partial<Record<RunReportName, Handler>>): void {
  Object.assign(handlers, given);
}

/** Incoming handlers that look the given ones up at each message. */
export const runReportHandlers: Readonly<Record<RunReportName, Handler>> = {
  task: (...values) => handlers.task(...values),
  working: (...values) => handlers.working(...values),
  assistant: (...values) => handlers.assistant(...values),
};
