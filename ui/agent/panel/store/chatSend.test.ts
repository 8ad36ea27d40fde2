import { entryText, type TranscriptEntry } from "../model/chatMessage";
import { debounced, NOT_SENT_MESSAGE, submitChatText, type ChatSendPorts } from "./chatSend";

function ports(overrides: Partial<ChatSendPorts> = {}) {
  const sent: string[] = [];
  const entries: TranscriptEntry[] = [];
  const errors: string[] = [];
  const p: ChatSendPorts = {
    send: (text) => (sent.push(text), { id: "msg-1", role: "user", content: text.trim() }),
    append: (entry) => void entries.push(entry),
    error: (message) => void errors.push(message),
    now: () => 42,
    ...overrides,
  };
  return { p, sent, entries, errors };
}

describe("sending a chat message", () => {
  it("records the sent message in the transcript at the time of sending", () => {
    const { p, sent, entries } = ports();
    expect(submitChatText("  hello \n", p)).toBe("sent");
    expect(sent).toEqual(["  hello \n"]);
    expect(entries).toEqual([{ id: "msg-1", role: "user", message: { id: "msg-1", role: "user", content: "hello" }, timestamp: 42 }]);
  });

  it.each([
    ["blank text", " \n ", "ignored", []],
    ["10,000 characters", "x".repeat(10_000), "sent", []],
    ["10,001 characters", "x".repeat(10_001), "too-long", ["输入内容过长(10001 / 10000 字),请精简后重发"]],
  ])("%s", (_name, text, outcome, errors) => {
    const { p, errors: shown } = ports();
    expect(submitChatText(text, p)).toBe(outcome);
    expect(shown).toEqual(errors);
  });

  it("a closed connection keeps the message out of the transcript and says so", () => {
    const { p, entries, errors } = ports({
      send: () => {
        throw new Error("[ws] send called while socket is not open (readyState=3)");
      },
    });
    expect(submitChatText("hello", p)).toBe("failed");
    expect(entries).toEqual([]);
    expect(errors).toEqual([NOT_SENT_MESSAGE]);
  });

  it("two submits within the delay send once, with the latest text", () => {
    vi.useFakeTimers();
    try {
      let text = "first";
      const sends: string[] = [];
      const submitter = debounced(() => sends.push(text));
      submitter.submit();
      vi.advanceTimersByTime(300);
      text = "second";
      submitter.submit();
      vi.advanceTimersByTime(499);
      expect(sends).toEqual([]);
      vi.advanceTimersByTime(1);
      expect(sends).toEqual(["second"]);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("what an entry shows", () => {
  it.each([
    [{ role: "user", message: { id: "m", role: "user", content: "typed" } }, "typed"],
    [{ role: "assistant", message: { content: [{ text: "a" }, { image: 1 }, { text: "" }, { text: "b" }] } }, "ab"],
    [{ role: "assistant", message: { content: "not parts" } }, ""],
  ])("%j", (entry, text) => {
    expect(entryText({ id: "x", timestamp: 0, ...entry } as TranscriptEntry)).toBe(text);
  });
});
