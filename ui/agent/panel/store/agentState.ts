// The window's view of the agent: the run state fed by the agent's reports, the chat transcript
// and the voice flag. Page-wide, so it outlives the panel's mounting and unmounting.

import { createStore } from "zustand/vanilla";
import { assistantText, type AssistantMessage, type TranscriptEntry } from "../model/chatMessage";
import { keepEntries, keptMessageText, measuredTranscript, TRANSCRIPT_BOUNDS, type KeptTranscript, type TranscriptBounds } from "../model/keptTranscript";
import { STOPPED_CLOCK, elapsedMs, isActive, nextClock, taskEffect, type RunClock, type RunStatus, type Sound } from "../model/runStatus";

export interface RunState {
  status: RunStatus;
  /** The latest "working" text; no screen shows it. */
  message: string | null;
}

export interface AgentStateDeps {
  now(): number;
  play(sound: Sound): void;
  /** How much of the transcript is kept; TRANSCRIPT_BOUNDS unless a test asks for less. */
  transcriptBounds?: TranscriptBounds;
  /**
   * Runs `take` once the agent's messages that arrive with the first one are in (the page: at its
   * next frame), so that they reach the transcript as one change; at once unless given.
   */
  afterArrivals?: (take: () => void) => void;
}

export function createAgentState({ now, play, transcriptBounds = TRANSCRIPT_BOUNDS, afterArrivals = (take) => take() }: AgentStateDeps) {
  const runState = createStore<RunState>()(() => ({ status: "idle", message: null }));
  const transcript = createStore<TranscriptEntry[]>()(() => []);
  /** How many of the oldest entries gave way to newer ones. */
  const droppedEntries = createStore<number>()(() => 0);
  let kept: KeptTranscript = measuredTranscript([]);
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
      const id = String(body.id ?? "");
      // Only what the transcript shows is kept: the rest of a message, of any size, would only hold memory.
      const { text, omitted } = keptMessageText(assistantText(body.content), transcriptBounds);
      const shown: AssistantMessage = { id, content: [{ text }] };
      arrivals.push({ id, role: "assistant", message: shown, timestamp: Number(seconds) * 1000, ...(omitted > 0 && { omitted }) });
      // A flood of messages, each its own change and drawing, kept the page busy for minutes.
      if (arrivals.length === 1) afterArrivals(takeArrivals);
    },
  };

  let arrivals: TranscriptEntry[] = [];

  function takeArrivals(): void {
    if (arrivals.length === 0) return;
    const added = arrivals;
    arrivals = [];
    const entries = transcript.getState();
    // The list may have been replaced as a whole; its size is then counted anew.
    if (entries !== kept.entries) kept = measuredTranscript(entries);
    const { dropped, ...next } = keepEntries(kept, added, transcriptBounds);
    kept = next;
    if (dropped > 0) droppedEntries.setState(droppedEntries.getState() + dropped, true);
    transcript.setState(kept.entries, true);
  }

  /** Shown at once, after the agent's messages that came before it. */
  function appendEntry(entry: TranscriptEntry): void {
    arrivals.push(entry);
    takeArrivals();
  }

  /** The connection closed or a new session began: the service that ran the shown run knows it no more. */
  function endRun(): void {
    runId = null;
    if (isActive(runState.getState().status)) moveTo("idle");
  }

  return {
    runState,
    transcript,
    droppedEntries,
    voice,
    handlers,
    appendEntry,
    endRun,
    currentRunId: () => runId,
    elapsed: () => elapsedMs(clock, runState.getState().status, now()),
    setVoice: (on: boolean) => voice.setState(on, true),
  };
}

export type AgentState = ReturnType<typeof createAgentState>;
