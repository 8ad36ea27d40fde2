// @vitest-environment happy-dom
import { FakeStoreBus } from "../test/fakeStoreBus";
import { loadStoresPage } from "../test/loadPage";

const WF = "wf-1700000000000";
const APP = "parvel2-store.json";
const INDEX = "parvel2-workflows.json";

/** The application root of one window, opened on the canvas of its workflow. */
async function showRoot(label: string, search: string) {
  history.replaceState(null, "", `/${search}`);
  const bus = new FakeStoreBus();
  bus.seedFile(INDEX, { index: [{ id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1 }] });
  bus.seedFile(APP, { "last-view": "canvas" });
  const bridge = bus.connect(label);
  bridge.answer("plugin:window|is_maximized", false).answer("plugin:window|get_all_windows", [label]);
  const stores = await loadStoresPage(bridge);
  await stores.initStores();
  window.__INITIAL_WORKFLOW_ID__ = WF;
  window.__INITIAL_VIEW__ = "canvas";
  const testing = await import("@testing-library/react");
  const { AppRoot } = await import("./AppRoot");
  const { fillAppSlots } = await import("./slots");
  // The root's part is to show the canvas slot and take it back home; the real view has tests of its own.
  fillAppSlots({
    CanvasView: ({ onBackToHome }) => (
      <button type="button" aria-label="返回首页" onClick={onBackToHome}>
        home
      </button>
    ),
  });
  const rendered = testing.render(<AppRoot />);
  const view = () => rendered.container.querySelector<HTMLElement>("[data-page]")!.dataset.view;
  return { ...rendered, testing, stores, bus, view };
}

afterEach(async () => {
  (await import("@testing-library/react")).cleanup();
  history.replaceState(null, "", "/");
  delete window.__INITIAL_WORKFLOW_ID__;
  delete window.__INITIAL_VIEW__;
});

describe("the application root", () => {
  it.each([
    ["the main window", "main", "", "home"],
    ["a workflow window", `wf-${WF}`, `?wf=${WF}`, "canvas"],
  ])("going home in %s (%s, %s) leaves last-view %s", async (_what, label, search, stored) => {
    const root = await showRoot(label, search);
    expect(root.view()).toBe("canvas");
    expect(root.container.querySelector(".title-bar__name")!.textContent).toBe("工作流 1");
    await root.testing.act(async () => root.testing.fireEvent.click(root.getByLabelText("返回首页")));
    expect(root.view()).toBe("home");
    expect(root.container.querySelector(".title-bar__name")!.textContent).toBe("Parvel 2");
    await root.stores.flushStores();
    expect(root.bus.savedValue(APP, "last-view")).toBe(stored);
  });
});
