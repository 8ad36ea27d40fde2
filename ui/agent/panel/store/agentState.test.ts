import { formatElapsed, formatTokens } from "../model/formats";
import { entryText } from "../model/chatMessage";
import type { TranscriptBounds } from "../model/keptTranscript";
import { createAgentState } from "./agentState";

function state(transcriptBounds?: TranscriptBounds) {
  let now = 0;
  const played: string[] = [];
  const s = createAgentState({ now: () => now, play: (sound) => played.push(sound), transcriptBounds });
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

  it.each([
    ["running", "idle"],
    ["paused", "idle"],
    ["failed", "error"],
  ])("a run %s when its connection ends is left %s, silently and with nothing to cancel", (taskStatus, status) => {
    const { s, played } = state();
    s.handlers.task("r1", taskStatus);
    played.length = 0;
    s.endRun();
    expect([s.runState.getState().status, s.currentRunId(), s.elapsed(), played]).toEqual([status, null, 0, []]);
  });

  it("appends assistant messages with their time in milliseconds", () => {
    const { s } = state();
    s.handlers.assistant(null, { id: "a1", content: [{ text: "hi" }] }, 1700000000);
    expect(s.transcript.getState()).toEqual([{ id: "a1", role: "assistant", message: { id: "a1", content: [{ text: "hi" }] }, timestamp: 1700000000000 }]);
  });
});

describe("the transcript", () => {
  const texts = (s: ReturnType<typeof state>["s"]) => s.transcript.getState().map(entryText);
  const says = (s: ReturnType<typeof state>["s"], id: string, text: string) => s.handlers.assistant(null, { id, content: [{ text }] }, 1);

  it("keeps a long day's conversation whole", () => {
    const { s } = state();
    const exchanges = 1_200;
    for (let n = 0; n < exchanges; n++) {
      s.appendEntry({ id: `u${n}`, role: "user", message: { id: `u${n}`, role: "user", content: "问".repeat(200) }, timestamp: 0 });
      for (let reply = 0; reply < 4; reply++) says(s, `a${n}.${reply}`, `第 ${n} 轮${"答".repeat(2_000)}`);
    }
    expect(s.transcript.getState()).toHaveLength(exchanges * 5);
    expect(texts(s)[1]).toMatch(/^第 0 轮/);
    expect(s.droppedEntries.getState()).toBe(0);
  });

  const bounds = { maxEntries: 20, maxChars: 4_000, maxLines: 1_000, maxMessageChars: 8_000, maxMessageLines: 1_000 };

  it("keeps the latest entries of a flood and counts those it dropped", () => {
    const { s } = state(bounds);
    const flood = bounds.maxEntries + 10;
    for (let n = 0; n < flood; n++) says(s, `a${n}`, `第 ${n} 条`);
    expect(s.transcript.getState()).toHaveLength(bounds.maxEntries);
    expect(texts(s)[0]).toBe("第 10 条");
    expect(texts(s).at(-1)).toBe(`第 ${flood - 1} 条`);
    expect(s.droppedEntries.getState()).toBe(10);
  });

  it("keeps no more text than its bound, yet always the newest message", () => {
    const { s } = state(bounds);
    const big = "长".repeat(bounds.maxChars / 4);
    for (let n = 0; n < 6; n++) says(s, `b${n}`, `${n}${big}`);
    const kept = texts(s);
    expect(kept.reduce((sum, text) => sum + text.length, 0)).toBeLessThanOrEqual(bounds.maxChars);
    expect(kept.map((text) => text[0])).toEqual(["3", "4", "5"]);
    expect(s.droppedEntries.getState()).toBe(3);

    const huge = "巨".repeat(bounds.maxChars + 1);
    says(s, "c", huge);
    expect(texts(s)).toEqual([huge]);
  });

  it("keeps no more lines than its bound, as the narrowest panel wraps them", () => {
    const { s } = state(bounds);
    // 100 short lines and one of 40 characters (two lines), and the room around the row: 103.
    for (let n = 0; n < 12; n++) says(s, `l${n}`, `${n}\n`.repeat(100) + "行".repeat(40));
    expect(texts(s).map((text) => text.split("\n")[0])).toEqual(["3", "4", "5", "6", "7", "8", "9", "10", "11"]);
    expect(s.droppedEntries.getState()).toBe(3);
  });

  const fiveChars = { maxMessageChars: 5, maxMessageLines: 1_000 };
  const threeLines = { maxMessageChars: 1_000, maxMessageLines: 3 };
  it.each([
    ["at its bound", fiveChars, "一二三四五", "一二三四五", undefined],
    ["past its bound", fiveChars, "一二三四五六七", "一二三四五", 2],
    ["past its bound inside a surrogate pair", fiveChars, "一二三四😀六", "一二三四", 3],
    ["at its lines", threeLines, "一\n二\n三", "一\n二\n三", undefined],
    ["past its lines", threeLines, "一\n二\n三\n四", "一\n二\n三\n", 1],
    ["past its lines inside a long one", threeLines, "一\n" + "二".repeat(50), "一\n" + "二".repeat(46), 4],
  ])("keeps of one message %s its start, counting what was left out", (_case, messageBounds, text, kept, omitted) => {
    const { s } = state({ ...bounds, ...messageBounds });
    says(s, "a1", text);
    const [entry] = s.transcript.getState();
    expect([entryText(entry!), entry!.omitted]).toEqual([kept, omitted]);
  });

  it("keeps of an assistant message only the text it shows", () => {
    const { s } = state();
    const payload = { data: "x".repeat(1_000_000) };
    s.handlers.assistant(null, { id: "a1", content: [{ text: "看" }, { type: "image", payload }, { text: "这里" }], extra: payload }, 1);
    expect(s.transcript.getState()).toEqual([{ id: "a1", role: "assistant", message: { id: "a1", content: [{ text: "看这里" }] }, timestamp: 1000 }]);
  });
});

describe("arrivals", () => {
  it("reach the transcript together when taken in, a user's message at once after those before it", () => {
    const waiting: (() => void)[] = [];
    const s = createAgentState({ now: () => 0, play: () => {}, afterArrivals: (take) => waiting.push(take) });
    const changes = vi.fn();
    s.transcript.subscribe(changes);
    for (const id of ["a1", "a2"]) s.handlers.assistant(null, { id, content: [{ text: id }] }, 1);
    expect(waiting).toHaveLength(1);
    expect(changes).not.toHaveBeenCalled();
    s.appendEntry({ id: "u1", role: "user", message: { id: "u1", role: "user", content: "问" }, timestamp: 0 });
    s.handlers.assistant(null, { id: "a3", content: [{ text: "a3" }] }, 1);
    for (const take of waiting) take();
    expect(s.transcript.getState().map((entry) => entry.id)).toEqual(["a1", "a2", "u1", "a3"]);
    expect(changes).toHaveBeenCalledTimes(2);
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
