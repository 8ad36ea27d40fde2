import { entryText, type TranscriptEntry } from "../model/chatMessage";
import { debounced, NOT_SENT_MESSAGE, sendChat, type ChatSendPorts } from "./chatSend";

function ports(overrides: Partial<ChatSendPorts> = {}) {
  const sent: unknown[] = [];
  const entries: TranscriptEntry[] = [];
  const errors: string[] = [];
  const p: ChatSendPorts = {
    send: (message) => void sent.push(message),
    append: (entry) => void entries.push(entry),
    attachments: () => [],
    error: (message) => void errors.push(message),
    uuid: () => "1A2B3C4D-5E6F-7a8b-9c0d-ef0123456789",
    now: () => 42,
    ...overrides,
  };
  return { p, sent, entries, errors };
}

describe("sending a chat message", () => {
  it("sends the trimmed text with the attachments, in the message's key order, and records it", () => {
    const attachment = { type: "text", id: "n1", label: "Note", kind: "script" };
    const { p, sent, entries } = ports({ attachments: () => [attachment] });
    expect(sendChat("  hello \n", p)).toBe("sent");
    expect(JSON.stringify(sent[0])).toBe(
      JSON.stringify({ id: "msg-1a2b3c4d5e", role: "user", content: "hello", attachments: [attachment] }),
    );
    expect(entries).toEqual([{ id: "msg-1a2b3c4d5e", role: "user", message: sent[0], timestamp: 42 }]);
  });

  it("leaves out attachments when nothing is selected", () => {
    const { p, sent } = ports();
    sendChat("hi", p);
    expect(Object.keys(sent[0] as object)).toEqual(["id", "role", "content"]);
  });

  it.each([
    ["blank text", " \n ", "ignored", []],
    ["10,000 characters", "x".repeat(10_000), "sent", []],
    ["10,001 characters", "x".repeat(10_001), "too-long", ["输入内容过长(10001 / 10000 字),请精简后重发"]],
  ])("%s", (_name, text, outcome, errors) => {
    const { p, errors: shown } = ports();
    expect(sendChat(text, p)).toBe(outcome);
    expect(shown).toEqual(errors);
  });

  it("a closed connection keeps the message out of the transcript and says so", () => {
    const { p, entries, errors } = ports({
      send: () => {
        throw new Error("[ws] send called while socket is not open (readyState=3)");
      },
    });
    expect(sendChat("hello", p)).toBe("failed");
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
