// How a generate flow ends before its hand-over, and the texts its checks share.

/** A persistent message, the login prompt, or an end that shows nothing (the button already says why). */
export type FlowStop = { message: string } | "login" | "silent";

export const NO_WORKFLOW_MESSAGE = "缺少工作流上下文，无法生成";
export const ACTIVE_TASK_MESSAGE = "该节点已有正在进行的生成任务";

export const stopWith = (message: string): FlowStop => ({ message });

/** The message as a stop when the condition holds. */
export const stopIf = (condition: boolean, message: string): FlowStop | null => (condition ? { message } : null);

/** A check's message, when it gives one, as a stop. */
export const stopFor = (message: string | null): FlowStop | null => (message === null ? null : { message });

/** References past the model's limits end the flow unannounced: the blocked button already says why. */
export const overLimitStop = (references: readonly { overLimit: boolean }[]): FlowStop | null =>
  references.some((reference) => reference.overLimit) ? "silent" : null;

/** The first check that stops the flow; the checks run lazily, in order. */
export function firstStop(checks: readonly (() => FlowStop | null)[]): FlowStop | null {
  for (const check of checks) {
    const stop = check();
    if (stop !== null) return stop;
  }
  return null;
}
