// @vitest-environment happy-dom
import { FakeStoreBus } from "../../../test/fakeStoreBus";
import { loadStoresPage } from "../../../test/loadPage";
import { watchToasts } from "../../../test/toasts";

const runModelCode = vi.hoisted(() => vi.fn());
vi.mock("../wiring/codeRunner", () => ({ runModelCode }));

const APP = "parvel2-store.json";

async function openModelsTab(customModels: unknown[] = []) {
  const bus = new FakeStoreBus();
  bus.seedFile(APP, { settings: { customModels } });
  const stores = await loadStoresPage(bus.connect("main"));
  await stores.initStores();
  const testing = await import("@testing-library/react");
  const { SettingsScreen } = await import("@/settings");
  const view = testing.render(<SettingsScreen tab="models" onClose={() => {}} />);
  const nameField = () => view.getByLabelText("模型名称") as HTMLInputElement;
  return { stores, testing, view, nameField };
}

afterEach(async () => {
  (await import("@testing-library/react")).cleanup();
  runModelCode.mockReset();
});

describe("the models tab", () => {
  it("adds models named apart and hands the newest one's name to the keyboard", async () => {
    const tab = await openModelsTab();
    expect(tab.view.getByText("还没有自定义模型。点右上角的「添加模型」开始。")).toBeTruthy();
    for (let i = 0; i < 3; i++) tab.testing.fireEvent.click(tab.view.getByRole("button", { name: "添加模型" }));

    expect(tab.stores.getCustomModels().map((m) => m.name)).toEqual(["未命名模型", "未命名模型 2", "未命名模型 3"]);
    const field = tab.nameField();
    expect(field.value).toBe("未命名模型 3");
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, field.value.length]);
    expect(tab.view.getByRole("region", { name: "编辑模型「未命名模型 3」" })).toBeTruthy();
  });

  it.each([
    ["blank", " ", "模型名字不能为空。", "模型名字不能为空，已恢复为「乙」"],
    ["taken", " 甲 ", "已有同名模型「 甲 」，这个名字不会保存。", "已有同名模型「 甲 」，已恢复为「乙」"],
  ])("never saves a %s name and puts the saved one back on leaving", async (_, typed, note, toast) => {
    const tab = await openModelsTab([
      { id: "b", name: "乙" },
      { id: "a", name: "甲" },
    ]);
    const toasts = watchToasts();
    tab.testing.fireEvent.change(tab.nameField(), { target: { value: typed } });
    expect(tab.view.getByText(note)).toBeTruthy();
    expect(tab.nameField().getAttribute("aria-invalid")).toBe("true");
    expect(tab.stores.getCustomModels()[0]!.name).toBe("乙");

    tab.testing.fireEvent.blur(tab.nameField());
    expect(tab.nameField().value).toBe("乙");
    await tab.testing.waitFor(() => expect(toasts().map((t) => [t.type, t.title])).toEqual([["error", toast]]));
  });

  it("saves each valid name typed and stamps the change", async () => {
    const tab = await openModelsTab([{ id: "a", name: "甲", updateTime: "" }]);
    tab.testing.fireEvent.change(tab.nameField(), { target: { value: "丙" } });
    const [model] = tab.stores.getCustomModels();
    expect(model!.name).toBe("丙");
    expect(model!.updateTime).not.toBe("");
  });

  it("refuses to switch off a video model's last mode", async () => {
    const tab = await openModelsTab([{ id: "v", name: "视频模型", type: "VIDEO", kinds: ["extend"] }]);
    const toasts = watchToasts();
    tab.testing.fireEvent.click(tab.view.getByRole("button", { name: "视频延长" }));
    expect(tab.stores.getCustomModels()[0]!.kinds).toEqual(["extend"]);
    await tab.testing.waitFor(() => expect(toasts().map((t) => t.title)).toEqual(["至少保留一种类型"]));
  });

  it("tests the create code with the table as the code sees it and shows the status and the extracted value", async () => {
    runModelCode.mockResolvedValue({ status: 200, ok: true, extracted: { taskId: "t-1" }, raw: "" });
    const tab = await openModelsTab([
      {
        id: "m",
        name: "模型",
        paramsJson: '[{"key":"images","array":true}]',
        createTaskCode: "({ request: { url: '{{baseUrl}}' } })",
        vars: [
          { key: "baseUrl", value: "http://127.0.0.1:1" },
          { key: "apiKey", value: "" },
          { key: "images", value: ["http://a.png"] },
        ],
      },
    ]);
    const test = await tab.view.findByRole("button", { name: "测试" });
    await tab.testing.act(async () => tab.testing.fireEvent.click(test));

    expect(runModelCode).toHaveBeenCalledWith(
      "({ request: { url: '{{baseUrl}}' } })",
      [
        { key: "baseUrl", value: "http://127.0.0.1:1" },
        { key: "images", value: ["http://a.png"] },
      ],
      { n: 1 },
    );
    await tab.testing.waitFor(() => expect(tab.view.getByText("HTTP 200 · 成功")).toBeTruthy());
    expect(tab.view.container.querySelector(".model-result__output")!.textContent).toBe('{\n  "taskId": "t-1"\n}');
  });

  it("shows the start of a long result, with its length", async () => {
    runModelCode.mockResolvedValue({ status: 200, ok: true, extracted: "结".repeat(1_000_000), raw: "" });
    const tab = await openModelsTab([{ id: "m", name: "模型", createTaskCode: "({ request: { url: 'https://a.test' } })" }]);
    const test = await tab.view.findByRole("button", { name: "测试" });
    await tab.testing.act(async () => tab.testing.fireEvent.click(test));
    await tab.testing.waitFor(() => expect(tab.view.getByText("HTTP 200 · 成功")).toBeTruthy());
    expect(tab.view.container.querySelector(".model-result__output")!.textContent).toBe(
      `${"结".repeat(20_000)}\n…（结果共 1000000 字，只显示前 20000 字）`,
    );
  });

  it("shows the runtime's error in the result box", async () => {
    runModelCode.mockRejectedValue(Object.assign(new Error("代码运行超时（5 秒），已终止"), { name: "CustomModelError" }));
    const tab = await openModelsTab([{ id: "m", name: "模型", createTaskCode: "(() => { while (true) {} })()" }]);
    const test = await tab.view.findByRole("button", { name: "测试" });
    await tab.testing.act(async () => tab.testing.fireEvent.click(test));
    await tab.testing.waitFor(() => expect(tab.view.getByText("代码运行超时（5 秒），已终止")).toBeTruthy());
    expect(tab.view.queryByText(/^HTTP/)).toBeNull();
  });
});
