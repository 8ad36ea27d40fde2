// The window's view of the agent: the run state fed by the agent's reports, the chat transcript
// and the voice flag. Page-wide, so it outlives the panel's mounting and unmounting.

import { createStore } from "zustand/vanilla";
import type { AssistantMessage, TranscriptEntry } from "../model/chatMessage";
import { STOPPED_CLOCK, elapsedMs, nextClock, taskEffect, type RunClock, type RunStatus, type Sound } from "../model/runStatus";

export interface RunState {
  status: RunStatus;
  /** The latest "working" text; no screen shows it. */
  message: string | null;
}

export interface AgentStateDeps {
  now(): number;
  play(sound: Sound): void;
}

export function createAgentState({ now, play }: AgentStateDeps) {
  const runState = createStore<RunState>()(() => ({ status: "idle", message: null }));
  const transcript = createStore<TranscriptEntry[]>()(() => []);
  const voice = createStore<boolean>()(() => false);
  let runId: unknown = null;
  let clock: RunClock = STOPPED_CLOCK;

  function moveTo(status: RunStatus): void {
    const from = runState.getState().status;
    clock = nextClock(clock, from, status, now());
    const message = status === "idle" || status === "error" ? null : runState.getState().message;
    runState.setState({ status, message }, true);
  }

  const handlers = {
    task(id?: unknown, taskStatus?: unknown): void {
      const effect = taskEffect(taskStatus);
      if (!effect) return;
      runId = effect.keepsRun ? id : null;
      moveTo(effect.status);
      if (effect.sound && voice.getState()) play(effect.sound);
    },
    working(_first?: unknown, _second?: unknown, text?: unknown): void {
      runState.setState({ message: typeof text === "string" && text !== "" ? text : null });
    },
    assistant(_first?: unknown, message?: unknown, seconds?: unknown): void {
      const body = (message !== null && typeof message === "object" ? message : {}) as AssistantMessage;
      appendEntry({ id: String(body.id ?? ""), role: "assistant", message: body, timestamp: Number(seconds) * 1000 });
    },
  };

  function appendEntry(entry: TranscriptEntry): void {
    transcript.setState([...transcript.getState(), entry], true);
  }

  return {
    runState,
    transcript,
    voice,
    handlers,
    appendEntry,
    currentRunId: () => runId,
    elapsed: () => elapsedMs(clock, runState.getState().status, now()),
    setVoice: (on: boolean) => voice.setState(on, true),
  };
}

export type AgentState = ReturnType<typeof createAgentState>;
