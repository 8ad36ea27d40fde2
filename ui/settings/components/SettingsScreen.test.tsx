// @vitest-environment happy-dom
import type { FakeBridge } from "../../test/fakeBridge";
import { FakeStoreBus } from "../../test/fakeStoreBus";
import { loadStoresPage } from "../../test/loadPage";
import { watchToasts } from "../../test/toasts";
import { STORE_WRITE_RETRY_MS } from "../../persistence/delayedWriter";

const APP = "parvel2-store.json";
const SECRET_KEY = "sk-very-secret";

interface Opened {
  bus: FakeStoreBus;
  bridge: FakeBridge;
  stores: typeof import("@/persistence");
  testing: typeof import("@testing-library/react");
  show: (tab?: "general" | "canvas" | "models" | "ai" | "about") => ReturnType<typeof import("@testing-library/react").render>;
  onClose: ReturnType<typeof vi.fn>;
  fillSettingsSlots: typeof import("@/settings").fillSettingsSlots;
}

async function openPage(settings: Record<string, unknown> = {}): Promise<Opened> {
  const bus = new FakeStoreBus();
  bus.seedFile(APP, { settings });
  const bridge = bus.connect("main");
  bridge.answer("get_app_data_dir", "/data/parvel2");
  const stores = await loadStoresPage(bridge);
  await stores.initStores();
  const testing = await import("@testing-library/react");
  const { SettingsScreen, fillSettingsSlots } = await import("@/settings");
  const onClose = vi.fn();
  const show: Opened["show"] = (tab) => testing.render(<SettingsScreen tab={tab} onClose={onClose} />);
  return { bus, bridge, stores, testing, show, onClose, fillSettingsSlots };
}

afterEach(async () => {
  (await import("@testing-library/react")).cleanup();
  vi.restoreAllMocks();
});

const input = (view: { getByLabelText: (label: string) => HTMLElement }, label: string) => view.getByLabelText(label) as HTMLInputElement;

describe("the AI configuration", () => {
  it("saves onto the settings as they are now, keeping model and canvas changes made since opening", async () => {
    const page = await openPage();
    const view = page.show("ai");
    const later = page.stores.getSettings();
    later.canvas.hideEdges = true;
    later.customModels = page.stores.normalizeCustomModels([{ id: "m1", name: "我的模型" }]);
    page.stores.saveSettings(later);

    page.testing.fireEvent.change(input(view, "API Key"), { target: { value: SECRET_KEY } });
    await page.testing.act(async () => page.testing.fireEvent.click(view.getByRole("button", { name: "保存" })));

    const stored = page.bus.savedValue(APP, "settings") as { ai: { apiKey: string }; canvas: { hideEdges: boolean }; customModels: unknown[] };
    expect(stored.ai.apiKey).toBe(SECRET_KEY);
    expect(stored.canvas.hideEdges).toBe(true);
    expect(stored.customModels).toHaveLength(1);
  });

  it("hides both keys until shown, again at every opening, and offers them to no form filling", async () => {
    const page = await openPage({ ai: { apiKey: SECRET_KEY, advanced: { checkApiKey: "judge-secret" } } });
    let view = page.show("ai");
    for (const label of ["API Key", "判定API Key"]) {
      expect(input(view, label).type).toBe("password");
      expect(input(view, label).autocomplete).toBe("off");
    }
    for (const toggle of view.getAllByRole("button", { name: "显示" })) page.testing.fireEvent.click(toggle);
    expect(input(view, "API Key").type).toBe("text");
    expect(input(view, "判定API Key").type).toBe("text");

    view.unmount();
    view = page.show("ai");
    expect(input(view, "API Key").type).toBe("password");
    expect(input(view, "判定API Key").type).toBe("password");
  });

  it("clears a shown test result when a field changes", async () => {
    const page = await openPage({ ai: { apiKey: "k" } });
    page.bridge.answer("http_probe", { status: 200, ok: true, body: "{}" });
    const view = page.show("ai");
    await page.testing.act(async () => page.testing.fireEvent.click(view.getAllByRole("button", { name: "测试连接" })[0]!));
    await page.testing.waitFor(() => expect(view.getByText("连接成功（HTTP 200）")).toBeTruthy());
    expect(page.bridge.callsOf("http_probe")[0]).toMatchObject({ req: { url: "https://api.deepseek.com/v1/chat/completions" } });

    page.testing.fireEvent.change(input(view, "Base URL"), { target: { value: "https://other" } });
    expect(view.queryByText("连接成功（HTTP 200）")).toBeNull();
  });

  it("never writes keys, variables or request headers to the console", async () => {
    const page = await openPage({
      ai: { apiKey: SECRET_KEY, advanced: { checkApiKey: "judge-secret", checkModelName: "judge" } },
      customModels: [{ id: "m1", name: "模型", vars: [{ key: "apiKey", value: "var-secret" }], createTaskCode: "({ request: { url: 'http://x' } })" }],
    });
    page.bridge.fail("http_probe", "请求失败: connection refused");
    page.bus.setFailing(APP, "save");
    const logged: unknown[] = [];
    for (const method of ["log", "info", "warn", "error", "debug"] as const) {
      vi.spyOn(console, method).mockImplementation((...args: unknown[]) => void logged.push(...args));
    }
    const view = page.show("ai");
    await page.testing.act(async () => {
      for (const button of view.getAllByRole("button", { name: "测试连接" })) page.testing.fireEvent.click(button);
      page.testing.fireEvent.click(view.getByRole("button", { name: "保存" }));
    });
    await page.testing.waitFor(() => expect(view.getAllByText("请求失败: connection refused")).toHaveLength(2));
    page.testing.fireEvent.click(view.getByRole("tab", { name: "自定义模型" }));
    // A machine busy with other test files may take a while to draw the editor.
    const test = await view.findByRole("button", { name: "测试" });
    await page.testing.act(async () => page.testing.fireEvent.click(test));

    const text = logged.map((entry) => (entry instanceof Error ? entry.stack : JSON.stringify(entry) ?? String(entry))).join("\n");
    for (const secret of [SECRET_KEY, "judge-secret", "var-secret", "Bearer"]) expect(text).not.toContain(secret);
  });
});

describe("an AI save that does not reach the file", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const UNWRITTEN = "已保存，尚未写入磁盘，正在自动重试…";

  async function saveWhileFailing() {
    const page = await openPage();
    const view = page.show("ai");
    const toasts = watchToasts();
    page.testing.fireEvent.change(input(view, "默认模型"), { target: { value: "deepseek-reasoner" } });
    page.bus.setFailing(APP, "save");
    await page.testing.act(async () => {
      page.testing.fireEvent.click(view.getByRole("button", { name: "保存" }));
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(toasts().map((t) => [t.type, t.title])).toEqual([
      ["error", "设置未能写入磁盘：模拟的存储失败 (save): parvel2-store.json。改动已保留，会自动重试写入"],
    ]);
    const landLater = async () => {
      page.bus.setFailing(APP, "save", false);
      await page.testing.act(() => vi.advanceTimersByTimeAsync(STORE_WRITE_RETRY_MS));
    };
    return { page, view, toasts, landLater };
  }

  it("shows the edit saved and waiting for the file, and tells when the store's retry lands it", async () => {
    const { page, view, toasts, landLater } = await saveWhileFailing();
    expect(view.getByText(UNWRITTEN)).toBeTruthy();
    expect(view.queryByText("有未保存改动")).toBeNull();

    await landLater();
    expect(page.bus.savedValue(APP, "settings")).toMatchObject({ ai: { model: "deepseek-reasoner" } });
    expect(toasts().map((t) => [t.type, t.title])[1]).toEqual(["success", "设置已保存"]);
    expect(view.queryByText(UNWRITTEN)).toBeNull();
    expect(view.queryByText("有未保存改动")).toBeNull();
  });

  it("lands after the screen is left, as the screen said, and tells so", async () => {
    const { page, view, toasts, landLater } = await saveWhileFailing();
    page.testing.fireEvent.click(view.getByRole("button", { name: "返回" }));
    expect(page.onClose).toHaveBeenCalledTimes(1);
    view.unmount();

    await landLater();
    expect(page.bus.savedValue(APP, "settings")).toMatchObject({ ai: { model: "deepseek-reasoner" } });
    expect(toasts().map((t) => t.title)).toContain("设置已保存");
    const reopened = page.show("ai");
    expect(input(reopened, "默认模型").value).toBe("deepseek-reasoner");
    expect(reopened.queryByText("有未保存改动")).toBeNull();
  });
});

describe("what the agent service tells the AI tab", () => {
  it("marks the saved values the running service does not use yet, and hands the bar the saved settings", async () => {
    const page = await openPage({ ai: { model: "saved-model", advanced: { windowTurns: "9", checkModelName: "judge" } } });
    const bar = vi.fn(({ savedAi }: { savedAi: { model: string } }) => <div>status of {savedAi.model}</div>);
    page.fillSettingsSlots({
      AgentServiceSection: bar,
      differingAgentFields: () => new Set(["model", "windowTurns", "checkModelName"] as const),
      getAgentStatus: async () => ({ installed: false }),
    });
    const view = page.show("ai");

    expect(view.getByText("status of saved-model")).toBeTruthy();
    expect(view.getByText("(服务在用旧值)")).toBeTruthy();
    expect(view.queryByText("留空 = 后端缺省")).toBeNull();
    expect(view.getByText("必填 · 仅存本机")).toBeTruthy();
    expect(view.getAllByText("已保存 · 未生效").length).toBeGreaterThanOrEqual(2);
    expect(view.getByText("（服务在用旧值）")).toBeTruthy();
    await page.testing.waitFor(() => expect(view.getByText("服务还没装也不妨碍先把配置填好。")).toBeTruthy());
  });
});

describe("the screen", () => {
  it("loses unsaved AI edits on closing, but keeps a canvas switch changed on the same visit", async () => {
    const page = await openPage();
    let view = page.show("canvas");
    page.testing.fireEvent.click(view.getByRole("switch", { name: "隐藏节点连线" }));
    page.testing.fireEvent.click(view.getByRole("tab", { name: "AI 配置" }));
    page.testing.fireEvent.change(input(view, "默认模型"), { target: { value: "edited" } });
    page.testing.fireEvent.keyDown(window, { key: "Escape" });
    expect(page.onClose).toHaveBeenCalledTimes(1);
    view.unmount();

    expect(page.stores.getSettings().canvas.hideEdges).toBe(true);
    expect(page.stores.getSettings().ai.model).toBe("deepseek-chat");
    view = page.show("ai");
    expect(input(view, "默认模型").value).toBe("deepseek-chat");
  });

  it("switches the provider's preset values unless the user typed them", async () => {
    const page = await openPage();
    const view = page.show("ai");
    page.testing.fireEvent.change(input(view, "服务商"), { target: { value: "openai" } });
    expect(input(view, "默认模型").value).toBe("gpt-4o");
    page.testing.fireEvent.change(input(view, "默认模型"), { target: { value: "mine" } });
    page.testing.fireEvent.change(input(view, "服务商"), { target: { value: "kimi" } });
    expect(input(view, "默认模型").value).toBe("mine");
    expect(input(view, "Base URL").value).toBe("https://api.moonshot.cn/v1");
  });

  it("restores the agent panel's defaults after asking, keeping its mode", async () => {
    const page = await openPage({ canvas: { agentPanelSize: { width: 900, height: 700 }, agentPanelPosition: { left: 5, top: 6 }, agentPanelDockWidth: 500, agentPanelMode: "dock" } });
    const view = page.show("canvas");
    const toasts = watchToasts();
    page.testing.fireEvent.click(view.getAllByRole("button", { name: "恢复默认" })[0]!);
    expect(view.getByText("恢复 AI 面板默认？")).toBeTruthy();
    page.testing.fireEvent.click(view.getByRole("button", { name: "恢复" }));
    expect(page.stores.getSettings().canvas).toMatchObject({
      agentPanelSize: { width: 380, height: 225 },
      agentPanelPosition: null,
      agentPanelDockWidth: 320,
      agentPanelMode: "dock",
    });
    await page.testing.waitFor(() => expect(toasts().map((t) => t.title)).toEqual(["已恢复默认"]));
  });

  it("shows the data folder and saves a chosen editor program", async () => {
    const page = await openPage();
    page.bridge.answer("plugin:dialog|open", "/opt/resolve/Resolve.exe");
    const view = page.show();
    await page.testing.waitFor(() => expect(view.getByText("/data/parvel2")).toBeTruthy());
    await page.testing.act(async () => page.testing.fireEvent.click(view.getAllByRole("button", { name: "选择程序" })[0]!));
    expect(page.stores.getSettings().editors.resolveExe).toBe("/opt/resolve/Resolve.exe");
    page.testing.fireEvent.click(view.getAllByRole("button", { name: "清除" })[0]!);
    expect(page.stores.getSettings().editors.resolveExe).toBe("");
  });
});
