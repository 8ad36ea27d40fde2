// @vitest-environment happy-dom
import { createKeyDispatcher, type KeyDispatcher, type ShortcutEntry } from "./keyboard";

let dispatcher: KeyDispatcher;
let listener: (event: KeyboardEvent) => void;

beforeEach(() => {
  document.body.innerHTML = `
    <button id="plain">b</button>
    <input id="text" type="text" /><input id="box" type="checkbox" /><textarea id="area"></textarea>
    <div id="editable" contenteditable="true"></div>
    <div role="menu"><span id="in-menu">m</span></div>`;
  dispatcher = createKeyDispatcher();
  listener = (event) => dispatcher.handleKeyDown(event);
  document.addEventListener("keydown", listener);
});

afterEach(() => document.removeEventListener("keydown", listener));

function press(targetId: string, init: KeyboardEventInit): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  document.getElementById(targetId)!.dispatchEvent(event);
  return event;
}

function entry(id: string, combo: ShortcutEntry["combo"], allowDefault = false) {
  const action = vi.fn();
  return { entry: { id, group: "g", label: id, combo, action, allowDefault } satisfies ShortcutEntry, action };
}

describe("shortcut tables", () => {
  it("runs a held key's action once", () => {
    const { entry: copy, action } = entry("copy", { key: "c", mod: true });
    dispatcher.registerShortcutTable([copy]);
    press("plain", { key: "c", ctrlKey: true });
    press("plain", { key: "c", ctrlKey: true, repeat: true });
    expect(action).toHaveBeenCalledTimes(1);
  });

  it.each<[string, string, KeyboardEventInit, boolean]>([
    ["Ctrl+Z", "z", { key: "z", ctrlKey: true }, true],
    ["⌘+Z", "z", { key: "z", metaKey: true }, true],
    ["Ctrl+Shift+Z, Shift not named", "z", { key: "Z", ctrlKey: true, shiftKey: true }, true],
    ["Z without Ctrl", "z", { key: "z" }, false],
    ["Ctrl+Alt+Z, Alt named as not held", "z", { key: "z", ctrlKey: true, altKey: true }, false],
    ["Ctrl+Z under another layout, by physical code", "KeyZ", { key: "я", code: "KeyZ", ctrlKey: true }, true],
  ])("%s", (_name, comboKey, init, matches) => {
    const undo = entry("undo", { key: comboKey, mod: true, alt: false });
    dispatcher.registerShortcutTable([undo.entry]);
    press("plain", { code: "", ...init });
    expect(undo.action).toHaveBeenCalledTimes(matches ? 1 : 0);
  });

  it("takes the first matching entry in registration order, and forgets unregistered tables", () => {
    const first = entry("a", { key: "Delete" });
    const second = entry("b", { key: "delete" });
    const unregister = dispatcher.registerShortcutTable([first.entry]);
    dispatcher.registerShortcutTable([second.entry]);
    press("plain", { key: "Delete" });
    unregister();
    press("plain", { key: "Delete" });
    expect(first.action).toHaveBeenCalledTimes(1);
    expect(second.action).toHaveBeenCalledTimes(1);
  });

  it.each(["text", "area", "editable", "in-menu"])("does not run the action from #%s but still blocks the default", (id) => {
    const print = entry("print", { key: "p", mod: true });
    const find = entry("find", { key: "f", mod: true }, true);
    dispatcher.registerShortcutTable([print.entry, find.entry]);
    expect(press(id, { key: "p", ctrlKey: true }).defaultPrevented).toBe(true);
    expect(press(id, { key: "f", ctrlKey: true }).defaultPrevented).toBe(false);
    expect(print.action).not.toHaveBeenCalled();
    expect(find.action).not.toHaveBeenCalled();
  });

  it("runs the action from a checkbox, which takes no typing", () => {
    const toggle = entry("toggle", { key: "m" });
    dispatcher.registerShortcutTable([toggle.entry]);
    expect(press("box", { key: "m" }).defaultPrevented).toBe(true);
    expect(toggle.action).toHaveBeenCalledTimes(1);
  });
});

describe("Escape stack", () => {
  it("gives Escape to the latest handler only, and to shortcuts when the stack is empty", () => {
    const escapeShortcut = entry("deselect", { key: "Escape" });
    dispatcher.registerShortcutTable([escapeShortcut.entry]);
    const closed: string[] = [];
    const removeDialog = dispatcher.pushEscapeHandler(() => {
      closed.push("dialog");
      removeDialog();
    });
    const removeMenu = dispatcher.pushEscapeHandler(() => {
      closed.push("menu");
      removeMenu();
    });

    press("plain", { key: "Escape" });
    expect(closed).toEqual(["menu"]);
    press("plain", { key: "Escape" });
    expect(closed).toEqual(["menu", "dialog"]);
    expect(escapeShortcut.action).not.toHaveBeenCalled();
    press("plain", { key: "Escape" });
    expect(escapeShortcut.action).toHaveBeenCalledTimes(1);
  });

  it("removes a handler wherever it stands", () => {
    const calls: string[] = [];
    const removeLower = dispatcher.pushEscapeHandler(() => calls.push("lower"));
    dispatcher.pushEscapeHandler(() => calls.push("upper"));
    removeLower();
    press("plain", { key: "Escape" });
    expect(calls).toEqual(["upper"]);
  });
});
