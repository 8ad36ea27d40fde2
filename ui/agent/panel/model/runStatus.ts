// How the agent's run reports move the panel's run state, and how long a run has been going.

export type RunStatus = "idle" | "running" | "waiting" | "paused" | "error";
export type Sound = "done" | "failed" | "question";

interface TaskEffect {
  status: RunStatus;
  /** Whether the run goes on, so its id is kept for a cancel. */
  keepsRun: boolean;
  sound?: Sound;
}

const TASK_EFFECTS: Readonly<Record<string, TaskEffect>> = {
  created: { status: "running", keepsRun: true },
  running: { status: "running", keepsRun: true },
  waiting: { status: "waiting", keepsRun: true },
  paused: { status: "paused", keepsRun: true, sound: "question" },
  completed: { status: "idle", keepsRun: false, sound: "done" },
  cancelled: { status: "idle", keepsRun: false },
  failed: { status: "error", keepsRun: false, sound: "failed" },
};

export function taskEffect(taskStatus: unknown): TaskEffect | null {
  return typeof taskStatus === "string" && Object.hasOwn(TASK_EFFECTS, taskStatus) ? TASK_EFFECTS[taskStatus]! : null;
}

export const isActive = (status: RunStatus) => status === "running" || status === "waiting" || status === "paused";

export interface RunClock {
  start: number | null;
  paused: number;
  pauseStart: number | null;
}

export const STOPPED_CLOCK: RunClock = { start: null, paused: 0, pauseStart: null };

/** The clock after the status moves from `from` to `to` at `now`. */
export function nextClock(clock: RunClock, from: RunStatus, to: RunStatus, now: number): RunClock {
  if (to === "idle" || to === "error") return STOPPED_CLOCK;
  if (to === "paused") return from === "running" || from === "waiting" ? { ...clock, pauseStart: now } : clock;
  if (from === "idle" || from === "error" || clock.start === null) return { start: now, paused: 0, pauseStart: null };
  if (from === "paused" && clock.pauseStart !== null) return { ...clock, paused: clock.paused + now - clock.pauseStart, pauseStart: null };
  return clock;
}

export function elapsedMs(clock: RunClock, status: RunStatus, now: number): number {
  if (!isActive(status) || clock.start === null) return 0;
  const end = status === "paused" && clock.pauseStart !== null ? clock.pauseStart : now;
  return Math.max(0, end - clock.start - clock.paused);
}
