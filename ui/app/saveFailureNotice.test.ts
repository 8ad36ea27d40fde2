import { reportStoreResult } from "@/persistence/saveHealth";
import { setWorkflowIndex } from "@/persistence";
import { publishCanvasView, type CanvasViewApi } from "@/canvas/view/viewApi";
import { installSaveFailureNotice, READ_FAILURE_MESSAGE, SAVE_FAILURE_MESSAGE } from "./saveFailureNotice";
import { dismissToast, showToast } from "@/widgets/toasts";

vi.mock("@/widgets/toasts", () => ({ showToast: vi.fn(), dismissToast: vi.fn() }));

/** Each notice shown has an id of its own. */
const TOAST = expect.stringMatching(/^store-save-failure-\d+$/);
/** The notice follows the changes of a moment at once, together. */
const settled = () => Promise.resolve();
/** The id of the notice shown last. */
const lastId = () => (vi.mocked(showToast).mock.lastCall?.[2] as { id: string }).id;
const damaged = "canvases/wf-1/canvas.json";
const empty = "canvases/wf-2/canvas.json";
const notJson = "解析存储文件失败: 第 1 字节处不是有效的 JSON";

const showCanvas = async (workflowId: string | null) => {
  publishCanvasView(workflowId === null ? null : ({ workflowId } as CanvasViewApi));
  await settled();
};
const report = async (...args: Parameters<typeof reportStoreResult>) => {
  reportStoreResult(...args);
  await settled();
};

/** The description of the notice shown last. */
const lastDescription = () => (vi.mocked(showToast).mock.lastCall?.[2] as { description: string }).description;

beforeEach(() => {
  vi.mocked(showToast).mockClear();
  vi.mocked(dismissToast).mockClear();
  setWorkflowIndex([
    { id: "wf-1", name: "甲项目", createdAt: 1, updatedAt: 1 },
    { id: "wf-2", name: "乙项目", createdAt: 1, updatedAt: 1 },
  ]);
  installSaveFailureNotice();
});

afterEach(async () => {
  for (const path of ["parvel2-store.json", "parvel2-workflows.json", damaged, empty]) {
    for (const operation of ["open", "write", "save"] as const) reportStoreResult(path, operation, null);
  }
  await showCanvas(null);
});

describe("save failure notice", () => {
  it("names each store file that fails, raised again when another starts failing, and goes when all save", async () => {
    await report("parvel2-store.json", "save", "磁盘已满");
    await report("parvel2-store.json", "save", "磁盘已满");
    expect(showToast).toHaveBeenCalledExactlyOnceWith("warning", SAVE_FAILURE_MESSAGE, {
      id: TOAST,
      description: "应用数据（parvel2-store.json）无法保存：磁盘已满",
      duration: Infinity,
    });

    const first = lastId();
    await report("parvel2-workflows.json", "save", "磁盘已满");
    expect(showToast).toHaveBeenCalledTimes(2);
    expect(dismissToast).toHaveBeenCalledWith(first);
    expect(lastDescription()).toBe("应用数据（parvel2-store.json）无法保存：磁盘已满\n项目列表（parvel2-workflows.json）无法保存：磁盘已满");

    await report("parvel2-store.json", "save", null);
    expect(lastDescription()).toBe("项目列表（parvel2-workflows.json）无法保存：磁盘已满");
    const last = lastId();
    expect(dismissToast).not.toHaveBeenCalledWith(last);
    await report("parvel2-workflows.json", "save", null);
    expect(dismissToast).toHaveBeenLastCalledWith(last);
  });

  it("names the project of a canvas file that cannot be read while its canvas is shown, the second one too", async () => {
    await showCanvas("wf-1");
    await report(damaged, "open", notJson);
    expect(showToast).toHaveBeenLastCalledWith("warning", READ_FAILURE_MESSAGE, {
      id: TOAST,
      description: `项目「甲项目」的画布无法读取：${notJson}`,
      duration: Infinity,
    });

    // The user closed that warning and opens another project whose file cannot be read either.
    const first = lastId();
    await showCanvas(null);
    expect(dismissToast).toHaveBeenLastCalledWith(first);
    await showCanvas("wf-2");
    await report(empty, "open", notJson);
    expect(lastDescription()).toBe(`项目「乙项目」的画布无法读取：${notJson}`);

    // Back to the first: told again while it is shown.
    await showCanvas("wf-1");
    expect(lastDescription()).toBe(`项目「甲项目」的画布无法读取：${notJson}`);

    // The view going and coming back at once leaves the notice as it is.
    const calls = vi.mocked(showToast).mock.calls.length;
    publishCanvasView(null);
    publishCanvasView({ workflowId: "wf-1" } as CanvasViewApi);
    await settled();
    expect(showToast).toHaveBeenCalledTimes(calls);
  });

  it("names a canvas that cannot be saved whichever canvas is shown, under the saving message", async () => {
    await showCanvas("wf-1");
    await report(damaged, "open", notJson);
    await report(empty, "save", "磁盘已满");
    expect(showToast).toHaveBeenLastCalledWith("warning", SAVE_FAILURE_MESSAGE, {
      id: TOAST,
      description: `项目「甲项目」的画布无法读取：${notJson}\n项目「乙项目」的画布无法保存：磁盘已满`,
      duration: Infinity,
    });
  });
});
