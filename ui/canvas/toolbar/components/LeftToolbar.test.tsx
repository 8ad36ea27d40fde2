// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { getSettings, setStoreValue } from "@/persistence";
import { node } from "../../testSupport";
import { canvasStore } from "../../store/canvasStore";
import { canvasViewSettings, reloadCanvasViewSettings } from "../../view/wiring/viewSettings";
import { LeftToolbar } from "./LeftToolbar";

const ITEM_PITCH = 40;
const BOTTOM_ZONE_TOP = 600;

// Lays the toolbar out as drawn: items 40 px apart from the top of their zone, the bottom zone at 600.
function layOut(element: Element): DOMRect {
  const zone = element.closest("[data-zone]");
  const base = zone?.getAttribute("data-zone") === "bottom" ? BOTTOM_ZONE_TOP : 0;
  if (element === zone) return new DOMRect(0, base, 44, ITEM_PITCH * element.children.length);
  const at = zone ? [...zone.children].indexOf(element) : 0;
  return new DOMRect(0, base + at * ITEM_PITCH, 44, 32);
}

const slotOrder = (zone: "top" | "bottom") =>
  [...document.querySelectorAll(`[data-zone="${zone}"] > *`)].map(
    (slot) => slot.getAttribute("data-toolbar-item") ?? `(${slot.getAttribute("data-toolbar-placeholder")})`,
  );

const slotOf = (id: string) => document.querySelector(`[data-toolbar-item="${id}"]`)!;

function renderToolbar() {
  const calls = { home: 0, models: 0 };
  render(<LeftToolbar onBackToHome={() => calls.home++} onOpenModelSettings={() => calls.models++} />);
  return calls;
}

const pointer = (type: string, clientY: number) => window.dispatchEvent(new PointerEvent(type, { clientX: 20, clientY }));

beforeEach(() => {
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    return layOut(this);
  });
  setStoreValue("settings", {});
  reloadCanvasViewSettings();
  canvasStore.getState().loadDocument({ nodes: [], edges: [] }, "wf-1700000000000");
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("LeftToolbar", () => {
  it("draws a stored layout with repeats and unknown ids as normalised", () => {
    setStoreValue("settings", { canvas: { sidebarLayout: { top: ["agent", "lasso"], bottom: ["agent", "home"] } } });
    reloadCanvasViewSettings();
    renderToolbar();
    expect(slotOrder("top")).toEqual(["agent", "arrange", "media", "compare", "undo", "redo"]);
    expect(slotOrder("bottom")).toEqual(["home", "jianying", "davinci"]);
  });

  it("moves a dragged item with its placeholder and stores the order where it is released", () => {
    const calls = renderToolbar();
    fireEvent.pointerDown(slotOf("agent"), { button: 0, clientX: 20, clientY: BOTTOM_ZONE_TOP + 2 * ITEM_PITCH + 10 });
    act(() => pointer("pointermove", BOTTOM_ZONE_TOP + 2 * ITEM_PITCH + 16));
    expect(slotOrder("bottom")).toEqual(["jianying", "davinci", "(agent)"]);
    expect(document.querySelector("[data-toolbar-item='agent']")).toBeNull();

    // Between "home" (middle 16) and "arrange" (middle 56).
    act(() => pointer("pointermove", 30));
    expect(slotOrder("top")).toEqual(["home", "(agent)", "arrange", "media", "compare", "undo", "redo"]);
    expect(document.querySelector(".canvas-tool-ghost")).not.toBeNull();

    act(() => pointer("pointerup", 30));
    const stored = { top: ["home", "agent", "arrange", "media", "compare", "undo", "redo"], bottom: ["jianying", "davinci"] };
    expect(canvasViewSettings.getState().sidebarLayout).toEqual(stored);
    expect(getSettings().canvas.sidebarLayout).toEqual(stored);
    expect(slotOrder("top")).toEqual(stored.top);
    expect(document.querySelector(".canvas-tool-ghost")).toBeNull();

    // The click that ends the drag is swallowed; the next one goes through.
    fireEvent.click(screen.getByRole("button", { name: "返回首页" }));
    fireEvent.click(screen.getByRole("button", { name: "返回首页" }));
    expect(calls.home).toBe(1);
  });

  it("keeps the order when the drag ends by losing the window's focus, and takes presses under 4 px as clicks", () => {
    const calls = renderToolbar();
    fireEvent.pointerDown(slotOf("home"), { button: 0, clientX: 20, clientY: 10 });
    act(() => pointer("pointermove", 500));
    act(() => void window.dispatchEvent(new Event("blur")));
    expect(slotOrder("top")).toEqual(["home", "arrange", "media", "compare", "undo", "redo"]);
    expect(canvasViewSettings.getState().sidebarLayout.top[0]).toBe("home");

    fireEvent.pointerDown(slotOf("home"), { button: 0, clientX: 20, clientY: 10 });
    act(() => pointer("pointermove", 13));
    act(() => pointer("pointerup", 13));
    fireEvent.click(screen.getByRole("button", { name: "返回首页" }));
    expect(calls.home).toBe(1);
    expect(slotOrder("top")[0]).toBe("home");
  });

  it.each([
    ["two text nodes", ["text", "text"], true],
    ["a text and an image node", ["text", "image"], false],
    ["three text nodes", ["text", "text", "text"], false],
    ["one text node", ["text"], false],
  ])("offers the compare for %s selected: %s", (_case, types, enabled) => {
    const nodes = types.map((type, at) => node(`n${at}`, type, {}, { selected: true }));
    canvasStore.getState().loadDocument({ nodes: [...nodes, node("idle", "text")], edges: [] }, "wf-1700000000000");
    renderToolbar();
    const compare = screen.getByRole("button", { name: "对比模式" });
    expect((compare as HTMLButtonElement).disabled).toBe(!enabled);
    expect(compare.title).toBe(enabled ? "对比两个选中的文本" : "对比模式:需要恰好选中两个文本节点");
  });

  it("opens the history at an arrow, closes it from the same arrow and moves it to the other", () => {
    canvasStore.getState().addNode(node("t"));
    canvasStore.getState().addNode(node("u"));
    canvasStore.getState().undo();
    renderToolbar();
    const [undoArrow, redoArrow] = screen.getAllByRole("button", { name: "查看历史" });
    fireEvent.click(undoArrow!);
    expect(screen.getByRole("dialog", { name: "历史记录" })).toBeTruthy();
    expect(undoArrow!.getAttribute("aria-expanded")).toBe("true");

    fireEvent.pointerDown(redoArrow!);
    fireEvent.click(redoArrow!);
    expect(screen.getByRole("dialog", { name: "历史记录" })).toBeTruthy();
    expect(redoArrow!.getAttribute("aria-expanded")).toBe("true");

    fireEvent.click(redoArrow!);
    expect(screen.queryByRole("dialog", { name: "历史记录" })).toBeNull();
  });
});
