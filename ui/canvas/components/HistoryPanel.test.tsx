// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { Profiler } from "react";
import { node } from "../testSupport";
import { createCanvasStore, type CanvasStore } from "../store/canvasStore";
import { HistoryPanel } from "./HistoryPanel";

function storeWithThreeChanges(): CanvasStore {
  const store = createCanvasStore();
  store.getState().loadDocument({ nodes: [], edges: [] }, "wf");
  store.getState().addNode(node("t", "text", { label: "Text" }));
  store.getState().addNode(node("i", "image", { label: "Image" }));
  store.getState().updateNodeData("i", { prompt: "fox" });
  return store;
}

function renderPanel(store: CanvasStore, onCommit: () => void = () => {}) {
  const anchor = document.createElement("button");
  document.body.append(anchor);
  const calls = { close: 0, save: 0 };
  let escape: (() => void) | null = null;
  render(
    <Profiler id="history" onRender={onCommit}>
      <HistoryPanel
        store={store}
        anchor={anchor}
        onClose={() => calls.close++}
        onSaveNow={() => calls.save++}
        pushEscapeHandler={(handler) => {
          escape = handler;
          return () => (escape = null);
        }}
      />
    </Profiler>,
  );
  return { anchor, calls, pressEscape: () => escape?.() };
}

const rowTitles = () =>
  screen.getAllByRole("listitem").map((item) => item.querySelector("button")?.title ?? item.textContent);

afterEach(cleanup);

describe("history panel", () => {
  it("lists the past from the most recent down, below the present", () => {
    renderPanel(storeWithThreeChanges());
    expect(screen.getByRole("dialog", { name: "历史记录" }).textContent).toContain("历史记录 · 3 条");
    expect(rowTitles()).toEqual([
      "★现在2n · 0e",
      "撤销 1 步:编辑 image「Image」",
      "撤销 2 步:添加 image「Image」",
      "撤销 3 步:添加 text「Text」",
    ]);
  });

  it("undoes up to the oldest row at once, saves and closes; the future then mirrors it", () => {
    const store = storeWithThreeChanges();
    const { calls } = renderPanel(store);
    fireEvent.click(screen.getByTitle("撤销 3 步:添加 text「Text」"));
    expect(store.getState().nodes).toEqual([]);
    expect(calls).toEqual({ close: 1, save: 1 });

    cleanup();
    renderPanel(store);
    expect(rowTitles()).toEqual([
      "重做 3 步:编辑 image「Image」",
      "重做 2 步:添加 image「Image」",
      "重做 1 步:添加 text「Text」",
      "★现在0n · 0e",
    ]);
    fireEvent.click(screen.getByTitle("重做 2 步:添加 image「Image」"));
    expect(store.getState().nodes.map((n) => n.id)).toEqual(["t", "i"]);
  });

  it("follows the store while open, drawing nothing again for a change that leaves every row as it was", () => {
    const store = storeWithThreeChanges();
    const commits = vi.fn();
    renderPanel(store, commits);
    commits.mockClear();
    const items = screen.getAllByRole("listitem");

    act(() => store.getState().applyNodeChanges([{ type: "select", id: "i", selected: true }]));
    act(() => store.getState().setDataUntracked("i", { generating: true }));
    expect(commits).not.toHaveBeenCalled();

    act(() => store.getState().addNode(node("v", "video", { label: "Clip" })));
    expect(rowTitles()).toEqual([
      "★现在3n · 0e",
      "撤销 1 步:添加 video「Clip」",
      "撤销 2 步:编辑 image「Image」",
      "撤销 3 步:添加 image「Image」",
      "撤销 4 步:添加 text「Text」",
    ]);
    // The rows that were there stay the same elements.
    const after = screen.getAllByRole("listitem");
    expect([after[0], ...after.slice(2)].every((item, i) => item === items[i])).toBe(true);
    fireEvent.click(screen.getByTitle("撤销 2 步:编辑 image「Image」"));
    expect(store.getState().nodes.map((n) => [n.id, n.data.prompt])).toEqual([["t", undefined], ["i", undefined]]);
  });

  it("clears the history without touching the canvas", () => {
    const store = storeWithThreeChanges();
    const nodes = store.getState().nodes;
    const { calls } = renderPanel(store);
    fireEvent.click(screen.getByTitle("清空历史(不影响当前画布)"));
    expect(store.getState()).toMatchObject({ nodes, pastStates: [], futureStates: [] });
    expect(calls.close).toBe(1);
  });

  it("shows an empty history with the clear button disabled", () => {
    const store = createCanvasStore();
    renderPanel(store);
    expect(screen.getByText("还没有历史记录")).toBeTruthy();
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "清空" }).disabled).toBe(true);
  });

  it("closes on Escape and on a press outside, but not on a press inside or on its anchor", () => {
    const { anchor, calls, pressEscape } = renderPanel(storeWithThreeChanges());
    fireEvent.pointerDown(screen.getByRole("dialog"));
    fireEvent.pointerDown(anchor);
    expect(calls.close).toBe(0);
    fireEvent.pointerDown(document.body);
    expect(calls.close).toBe(1);
    act(() => pressEscape());
    expect(calls.close).toBe(2);
  });
});
