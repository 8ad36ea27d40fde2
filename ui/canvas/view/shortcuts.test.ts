// @vitest-environment happy-dom
import { handleCopy, handlePaste } from "../clipboard";
import { runLayoutCommand } from "../layout";
import { canvasStore } from "../store/canvasStore";
import { registerCanvasShortcuts } from "./shortcuts";
import { setViewHook } from "./viewHooks";
import { canvasViewSettings } from "./wiring/viewSettings";

const flushSave = vi.fn();
vi.mock("../wiring", () => ({ startPageAutosave: () => ({ flushSave }) }));
vi.mock("../clipboard", () => ({ handleCopy: vi.fn(async () => {}), handleCut: vi.fn(async () => {}), handlePaste: vi.fn(async () => {}) }));
vi.mock("../layout", () => ({ runLayoutCommand: vi.fn() }));

let unregister: () => void;
const undo = vi.fn();
const redo = vi.fn();
const compare = vi.fn();
const commandPanel = vi.fn();

beforeEach(() => {
  vi.clearAllMocks();
  canvasStore.setState({ undo, redo });
  unregister = registerCanvasShortcuts();
});
afterEach(() => {
  unregister();
  document.body.innerHTML = "";
});
setViewHook("compare-text", compare);
setViewHook("command-panel", commandPanel);

/** Undo steps, redo steps and saves made. */
const history = () => [undo.mock.calls.length, redo.mock.calls.length, flushSave.mock.calls.length];

function key(init: KeyboardEventInit, target: EventTarget = document.body): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
}

describe("the canvas view's shortcuts", () => {
  it.each([
    ["Ctrl+Z", { key: "z", ctrlKey: true }, history, [1, 0, 1]],
    ["Ctrl+Shift+Z", { key: "Z", ctrlKey: true, shiftKey: true }, history, [0, 1, 1]],
    ["⌘+Y", { key: "y", metaKey: true }, history, [0, 1, 1]],
    ["Ctrl+C", { key: "c", ctrlKey: true }, () => vi.mocked(handleCopy).mock.calls.length, 1],
    ["Ctrl+V", { key: "v", ctrlKey: true }, () => vi.mocked(handlePaste).mock.calls.length, 1],
    ["Ctrl+Shift+↑", { key: "ArrowUp", ctrlKey: true, shiftKey: true }, () => vi.mocked(runLayoutCommand).mock.calls, [["align-top"]]],
    ["Ctrl+Q", { key: "q", ctrlKey: true }, () => vi.mocked(runLayoutCommand).mock.calls, [["toggle-arrangement"]]],
    ["Ctrl+P", { key: "p", ctrlKey: true }, () => compare.mock.calls.length, 1],
    ["Enter", { key: "Enter" }, () => commandPanel.mock.calls.length, 1],
  ])("%s", (_keys, init, observe, expected) => {
    key(init);
    expect(observe()).toEqual(expected);
  });

  it("runs a held key once", () => {
    key({ key: "z", ctrlKey: true });
    key({ key: "z", ctrlKey: true, repeat: true });
    expect(undo).toHaveBeenCalledTimes(1);
  });

  it("leaves text fields alone: Ctrl+Z does not undo the canvas, Ctrl+P neither prints nor compares", () => {
    document.body.innerHTML = "<textarea></textarea>";
    const field = document.querySelector("textarea")!;
    const undoing = key({ key: "z", ctrlKey: true }, field);
    const printing = key({ key: "p", ctrlKey: true }, field);
    expect([undo.mock.calls.length, compare.mock.calls.length]).toEqual([0, 0]);
    expect([undoing.defaultPrevented, printing.defaultPrevented]).toEqual([false, true]);
  });

  it.each([
    ["Ctrl+N", "n", "hideEdges"],
    ["Ctrl+G", "g", "snapEnabled"],
    ["Ctrl+M", "m", "showMinimap"],
    ["the backtick", "`", "showSelectionUi"],
  ] as const)("%s switches %s", (_keys, letter, setting) => {
    const before = canvasViewSettings.getState()[setting];
    key({ key: letter, ctrlKey: letter !== "`" });
    expect(canvasViewSettings.getState()[setting]).toBe(!before);
  });
});
