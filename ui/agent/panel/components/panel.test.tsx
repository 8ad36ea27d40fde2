// @vitest-environment happy-dom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { EditorView } from "@codemirror/view";
import { ReactFlowProvider } from "@xyflow/react";
import { FakeBridge } from "@/test/fakeBridge";
import "@/test/sandboxWorker";
import { setBridgeTransport } from "@/native/bridge";
import { TRANSCRIPT_BOUNDS } from "../model/keptTranscript";
import { pageAgentState } from "../wiring/pageAgentState";
import { agentConnection } from "../wiring/sessionPort";
import { CommandPanel } from "./CommandPanel";
import { PanelHeader } from "./PanelHeader";
import { Transcript } from "./Transcript";

vi.mock("../wiring/sessionPort", async (original) => ({
  ...(await original<typeof import("../wiring/sessionPort")>()),
  cancelRun: vi.fn(),
  sendChat: vi.fn(() => {
    throw new Error("[ws] send called while socket is not open (readyState=3)");
  }),
}));
const port = await import("../wiring/sessionPort");

const glyph = () => document.querySelector(".agent-panel-glyph")!.textContent;

function userSays(text: string) {
  pageAgentState.appendEntry({ id: text, role: "user", message: { id: text, role: "user", content: text }, timestamp: 0 });
}

beforeEach(() => {
  pageAgentState.transcript.setState([], true);
  pageAgentState.handlers.task("r0", "completed");
});

describe("the panel header's glyph", () => {
  it.each([
    ["closed", "running", "✕"],
    ["open", "idle", "⠿"],
    ["open", "paused", "⏸"],
    ["open", "failed", "✕"],
    ["open", "running", "⠋"],
  ] as const)("connection %s, run %s: %s", (connection, task, shown) => {
    agentConnection.setState(connection, true);
    pageAgentState.handlers.task("r1", task);
    render(<PanelHeader onMovePress={() => {}} />);
    expect(glyph()).toBe(shown);
  });
});

describe("the transcript", () => {
  // The list draws the rows that fit its height; the test DOM lays nothing out.
  beforeAll(() => {
    for (const key of ["clientHeight", "clientWidth"]) Object.defineProperty(HTMLElement.prototype, key, { configurable: true, get: () => 400 });
  });
  afterAll(() => {
    for (const key of ["clientHeight", "clientWidth"]) delete (HTMLElement.prototype as unknown as Record<string, unknown>)[key];
  });

  it.each([
    ["open", "running", true],
    ["closed", "running", false],
    ["open", "completed", false],
  ] as const)("connection %s, run %s after the user's message: thinking bubble %s", (connection, task, thinking) => {
    agentConnection.setState(connection, true);
    userSays("hi");
    pageAgentState.handlers.task("r1", task);
    render(<Transcript />);
    expect(screen.queryByText("正在思考...") !== null).toBe(thinking);
  });

  it.each([
    ["closed", "open", "closed"],
    ["opened on a new session", "closed", "open"],
  ] as const)("the connection %s: the run shown ends, with nothing left to cancel", (_case, before, after) => {
    agentConnection.setState(before, true);
    userSays("hi");
    pageAgentState.handlers.task("r1", "running");
    agentConnection.setState(after, true);
    expect(pageAgentState.runState.getState().status).toBe("idle");
    expect(pageAgentState.currentRunId()).toBeNull();
    expect(pageAgentState.elapsed()).toBe(0);
    render(<Transcript />);
    expect(screen.getByText("hi")).toBeTruthy();
    expect(screen.queryByText("正在思考...")).toBeNull();
  });

  /** Rows lay out as high as `rowPx` says, and the list as high as its rows, for this test. */
  function layOutRows(rowPx: (row: HTMLElement) => number) {
    const height = vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
      return this.classList.contains("agent-transcript-row") ? rowPx(this) : 0;
    });
    const scrollHeight = vi.spyOn(HTMLElement.prototype, "scrollHeight", "get").mockImplementation(function (this: HTMLElement) {
      return parseFloat((this.firstElementChild as HTMLElement | null)?.style.height ?? "0") || 0;
    });
    onTestFinished(() => {
      height.mockRestore();
      scrollHeight.mockRestore();
    });
  }

  /** The agent's message, once the transcript has taken it in. */
  async function replies(text: string, id = "a1") {
    pageAgentState.handlers.assistant(null, { id, content: [{ text }] }, 1);
    await vi.waitFor(() => expect(pageAgentState.transcript.getState().at(-1)?.id).toBe(id));
  }

  it("shows a message as plain text while it is rendered away from the page, then as Markdown", async () => {
    render(<Transcript />);
    const firstDrawn: string[] = [];
    const watch = new MutationObserver(() => {
      const body = document.querySelector(".agent-message-body");
      if (body && firstDrawn.length === 0) firstDrawn.push(body.className, body.textContent!);
    });
    watch.observe(document.body, { subtree: true, childList: true });
    onTestFinished(() => watch.disconnect());
    await replies("**粗体**\n下一行");
    expect((await screen.findByText("粗体")).tagName).toBe("STRONG");
    expect(firstDrawn).toEqual(["agent-message-body is-plain is-pending", "**粗体**\n下一行"]);
    expect(document.querySelector(".agent-chat-markdown br")).not.toBeNull();
  });

  it("shows a message too long for Markdown as plain text, drawing only the pieces in view", async () => {
    const long = `**开头**\n${"长消息的一行。\n".repeat(20_000)}`;
    await replies(long);
    // Each piece of a few thousand characters lays out some thousand pixels high.
    const height = vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
      return this.classList.contains("agent-transcript-row") ? 2_000 : 0;
    });
    onTestFinished(() => height.mockRestore());
    render(<Transcript />);
    const drawn = [...document.querySelectorAll(".agent-message-body")];
    expect(drawn.length).toBeGreaterThan(0);
    expect(drawn.every((body) => body.classList.contains("is-plain") && !body.classList.contains("is-pending"))).toBe(true);
    expect(drawn.reduce((sum, body) => sum + body.textContent!.length, 0)).toBeLessThan(64 * 1024);
    // The list follows the bottom: the message's last piece is drawn, whole.
    expect(long.endsWith(drawn.at(-1)!.textContent!)).toBe(true);
  });

  it("keeps the view where the user scrolled back to while the oldest messages give way, counting them", () => {
    const userEntry = (text: string) => ({ id: text, role: "user" as const, message: { id: text, role: "user", content: text }, timestamp: 0 });
    pageAgentState.transcript.setState(
      Array.from({ length: TRANSCRIPT_BOUNDS.maxEntries }, (_, n) => userEntry(`消息 ${n}`)),
      true,
    );
    // Messages lay out 50 px high, the line counting the dropped ones 20 px.
    layOutRows((row) => (row.querySelector(".agent-transcript-dropped") ? 20 : 50));
    render(<Transcript />);
    const box = document.querySelector<HTMLElement>(".agent-transcript")!;
    act(() => {
      box.scrollTop = 500;
      fireEvent.scroll(box);
    });
    const placeOf = (text: string) => {
      const row = screen.getByText(text).closest<HTMLElement>(".agent-transcript-row")!;
      return Number(/translateY\((\d+)px\)/.exec(row.style.transform)![1]) - box.scrollTop;
    };
    const before = placeOf("消息 10");

    act(() => userSays("新消息"));
    expect(placeOf("消息 10")).toBe(before);
    act(() => {
      box.scrollTop = 0;
      fireEvent.scroll(box);
    });
    expect(screen.getByText("已移除较早的 1 条消息")).toBeTruthy();
    expect(screen.getByText("消息 1")).toBeTruthy();
  });

  it("takes in a flood of messages as one change, the last one shown", async () => {
    // Messages lay out 50 px high: the list draws the few in view at its bottom.
    layOutRows(() => 50);
    render(<Transcript />);
    const changes = vi.fn();
    onTestFinished(pageAgentState.transcript.subscribe(changes));
    const flood = 2_000;
    for (let n = 1; n < flood; n++) pageAgentState.handlers.assistant(null, { id: `f${n}`, content: [{ text: `第 ${n} 条` }] }, 1);
    expect(changes).not.toHaveBeenCalled();
    await act(() => replies(`第 ${flood} 条`, `f${flood}`));
    // The test DOM tells no scroll of its own: the list learns of its move to the bottom so.
    act(() => void fireEvent.scroll(document.querySelector(".agent-transcript")!));
    expect(changes).toHaveBeenCalledTimes(1);
    expect(pageAgentState.transcript.getState()).toHaveLength(flood);
    expect(screen.getByText(`第 ${flood} 条`)).toBeTruthy();
  });

  it("keeps a details the user opened in a reply open when its row scrolls out of view and back", async () => {
    await replies("<details><summary>幕后</summary>\n\n收起的话\n\n</details>");
    for (let n = 0; n < 30; n++) userSays(`消息 ${n}`);
    // Messages lay out 50 px high: scrolled to the bottom, the reply's row is not drawn.
    layOutRows(() => 50);
    render(<Transcript />);
    const box = document.querySelector<HTMLElement>(".agent-transcript")!;
    const scrollTo = (top: number) =>
      act(() => {
        box.scrollTop = top;
        fireEvent.scroll(box);
      });
    scrollTo(0);
    const summary = await screen.findByText("幕后");
    // The browser tells of the click's toggle in a later task.
    await act(async () => {
      summary.click();
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    scrollTo(31 * 50);
    expect(document.querySelector(".agent-transcript details")).toBeNull();
    scrollTo(0);
    expect(document.querySelector<HTMLDetailsElement>(".agent-transcript details")?.open).toBe(true);
  });

  it("opens a reply's web link outside and keeps the window where it is", async () => {
    const bridge = new FakeBridge().answer("plugin:opener|open_url", null);
    setBridgeTransport(bridge.transport);
    try {
      await replies("see [the docs](https://example.com/docs)");
      render(<Transcript />);
      const link = await screen.findByText("the docs");
      const click = new MouseEvent("click", { bubbles: true, cancelable: true });
      act(() => void link.dispatchEvent(click));
      expect(click.defaultPrevented).toBe(true);
      await vi.waitFor(() => expect(bridge.callsOf("plugin:opener|open_url")).toEqual([{ url: "https://example.com/docs" }]));
    } finally {
      setBridgeTransport(undefined);
    }
  });
});

describe("the chat input", () => {
  const editor = () => EditorView.findFromDOM(document.querySelector<HTMLElement>(".cm-content")!)!;
  const input = () => editor().contentDOM;
  const text = () => editor().state.doc.toString();
  // The test DOM reports selection changes of a focused editor in the middle of its update.
  const type = (typed: string) => {
    editor().contentDOM.blur();
    act(() => void editor().dispatch({ changes: { from: 0, insert: typed }, selection: { anchor: typed.length }, userEvent: "input.type" }));
  };
  const renderInput = () =>
    render(
      <ReactFlowProvider>
        <CommandPanel />
      </ReactFlowProvider>,
    );

  it("Ctrl+C in the empty input cancels the current run instead of copying", () => {
    pageAgentState.handlers.task("run-7", "running");
    renderInput();
    const event = fireEvent.keyDown(input(), { key: "c", ctrlKey: true });
    expect(event).toBe(false);
    expect(port.cancelRun).toHaveBeenCalledWith("run-7");
  });

  it("Ctrl+C with text, or with no run, copies as usual", () => {
    vi.mocked(port.cancelRun).mockClear();
    renderInput();
    expect(fireEvent.keyDown(input(), { key: "c", ctrlKey: true })).toBe(true);
    pageAgentState.handlers.task("run-8", "running");
    type("text");
    expect(fireEvent.keyDown(input(), { key: "c", ctrlKey: true })).toBe(true);
    expect(port.cancelRun).not.toHaveBeenCalled();
  });

  it("keys right after typing read the typed text, not the last drawn one", () => {
    vi.mocked(port.cancelRun).mockClear();
    pageAgentState.handlers.task("run-9", "running");
    renderInput();
    // A busy page takes the next key before React has drawn what was typed.
    editor().contentDOM.blur();
    editor().dispatch({ changes: { from: 0, insert: "/tool" }, selection: { anchor: 5 }, userEvent: "input.type" });
    expect(fireEvent.keyDown(input(), { key: " " })).toBe(true);
    expect(fireEvent.keyDown(input(), { key: "c", ctrlKey: true })).toBe(true);
    expect(port.cancelRun).not.toHaveBeenCalled();
  });

  it("keeps the text when the message cannot be sent", () => {
    vi.useFakeTimers();
    try {
      renderInput();
      type("hello");
      fireEvent.keyDown(input(), { key: "Enter" });
      fireEvent.keyDown(input(), { key: "Enter" });
      act(() => void vi.advanceTimersByTime(500));
      expect(port.sendChat).toHaveBeenCalledTimes(1);
      expect(text()).toBe("hello");
      expect(pageAgentState.transcript.getState()).toEqual([]);
    } finally {
      vi.useRealTimers();
    }
  });
});
