import { formatElapsed, formatTokens } from "../model/formats";
import { createAgentState } from "./agentState";

function state() {
  let now = 0;
  const played: string[] = [];
  const s = createAgentState({ now: () => now, play: (sound) => played.push(sound) });
  s.setVoice(true);
  return { s, played, at: (t: number) => (now = t) };
}

describe("run reports", () => {
  it.each([
    ["created", "running", "r1", []],
    ["running", "running", "r1", []],
    ["waiting", "waiting", "r1", []],
    ["paused", "paused", "r1", ["question"]],
    ["completed", "idle", null, ["done"]],
    ["cancelled", "idle", null, []],
    ["failed", "error", null, ["failed"]],
  ])("task %s: status %s, run id %s, sounds %j", (taskStatus, status, runId, sounds) => {
    const { s, played } = state();
    s.handlers.task("r1", taskStatus);
    expect(s.runState.getState().status).toBe(status);
    expect(s.currentRunId()).toBe(runId);
    expect(played).toEqual(sounds);
  });

  it("ignores an unknown status and plays a repeated cue each time", () => {
    const { s, played } = state();
    s.handlers.task("r1", "paused");
    s.handlers.task("r1", "paused");
    s.handlers.task("r1", "sleeping");
    expect(played).toEqual(["question", "question"]);
    expect(s.runState.getState().status).toBe("paused");
  });

  it("plays nothing while the voice is off", () => {
    const { s, played } = state();
    s.setVoice(false);
    s.handlers.task("r1", "failed");
    expect(played).toEqual([]);
  });

  it("keeps the working text until the run ends", () => {
    const { s } = state();
    s.handlers.task("r1", "running");
    s.handlers.working("x", "y", "reading nodes");
    expect(s.runState.getState().message).toBe("reading nodes");
    s.handlers.working("x", "y", "");
    expect(s.runState.getState().message).toBeNull();
    s.handlers.working("x", "y", "again");
    s.handlers.task("r1", "failed");
    expect(s.runState.getState()).toEqual({ status: "error", message: null });
  });

  it("a run paused for 10 s counts 10 s less than the wall clock", () => {
    const { s, at } = state();
    at(1_000);
    s.handlers.task("r1", "running");
    at(5_000);
    s.handlers.task("r1", "paused");
    at(15_000);
    expect(s.elapsed()).toBe(4_000);
    s.handlers.task("r1", "running");
    at(21_000);
    expect(s.elapsed()).toBe(10_000);
    s.handlers.task("r1", "completed");
    expect(s.elapsed()).toBe(0);
  });

  it("appends assistant messages with their time in milliseconds", () => {
    const { s } = state();
    s.handlers.assistant(null, { id: "a1", content: [{ text: "hi" }] }, 1700000000);
    expect(s.transcript.getState()).toEqual([{ id: "a1", role: "assistant", message: { id: "a1", content: [{ text: "hi" }] }, timestamp: 1700000000000 }]);
  });
});

describe("header numbers", () => {
  it.each([
    [999, "999"],
    [1_500, "1.5k"],
    [9_999, "10.0k"],
    [15_400, "15k"],
    [2_500_000, "2.5M"],
  ])("%i tokens show as %s", (count, text) => expect(formatTokens(count)).toBe(text));

  it.each([
    [7_900, "7s"],
    [180_000, "3m"],
    [187_000, "3m7s"],
    [3_900_000, "1h05m"],
  ])("%i ms show as %s", (ms, text) => expect(formatElapsed(ms)).toBe(text));
});
