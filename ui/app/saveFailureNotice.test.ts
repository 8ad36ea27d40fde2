import { reportStoreResult } from "@/persistence/saveHealth";
import { setWorkflowIndex } from "@/persistence";
import { publishCanvasView, type CanvasViewApi } from "@/canvas/view/viewApi";
import { installSaveFailureNotice, READ_FAILURE_MESSAGE, SAVE_FAILURE_MESSAGE } from "./saveFailureNotice";
import { dismissToast, showToast } from "@/widgets/toasts";

vi.mock("@/widgets/toasts", () => ({ showToast: vi.fn(), dismissToast: vi.fn() }));

const TOAST = "store-save-failure";
const damaged = "canvases/wf-1/canvas.json";
const empty = "canvases/wf-2/canvas.json";
const notJson = "解析存储文件失败: 第 1 字节处不是有效的 JSON";

const showCanvas = (workflowId: string | null) =>
  publishCanvasView(workflowId === null ? null : ({ workflowId } as CanvasViewApi));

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

afterEach(() => {
  for (const path of ["parvel2-store.json", "parvel2-workflows.json", damaged, empty]) {
    for (const operation of ["open", "write", "save"] as const) reportStoreResult(path, operation, null);
  }
  showCanvas(null);
});

describe("save failure notice", () => {
  it("names each store file that fails, raised again when another starts failing, and goes when all save", () => {
    reportStoreResult("parvel2-store.json", "save", "磁盘已满");
    reportStoreResult("parvel2-store.json", "save", "磁盘已满");
    expect(showToast).toHaveBeenCalledExactlyOnceWith("warning", SAVE_FAILURE_MESSAGE, {
      id: TOAST,
      description: "应用数据（parvel2-store.json）无法保存：磁盘已满",
      duration: Infinity,
    });

    reportStoreResult("parvel2-workflows.json", "save", "磁盘已满");
    expect(showToast).toHaveBeenCalledTimes(2);
    expect(lastDescription()).toBe("应用数据（parvel2-store.json）无法保存：磁盘已满\n项目列表（parvel2-workflows.json）无法保存：磁盘已满");

    reportStoreResult("parvel2-store.json", "save", null);
    expect(lastDescription()).toBe("项目列表（parvel2-workflows.json）无法保存：磁盘已满");
    expect(dismissToast).not.toHaveBeenCalled();
    reportStoreResult("parvel2-workflows.json", "save", null);
    expect(dismissToast).toHaveBeenCalledWith(TOAST);
  });

  it("names the project of a canvas file that cannot be read while its canvas is shown, the second one too", () => {
    showCanvas("wf-1");
    reportStoreResult(damaged, "open", notJson);
    expect(showToast).toHaveBeenLastCalledWith("warning", READ_FAILURE_MESSAGE, {
      id: TOAST,
      description: `项目「甲项目」的画布无法读取：${notJson}`,
      duration: Infinity,
    });

    // The user closed that warning and opens another project whose file cannot be read either.
    showCanvas(null);
    expect(dismissToast).toHaveBeenLastCalledWith(TOAST);
    showCanvas("wf-2");
    reportStoreResult(empty, "open", notJson);
    expect(lastDescription()).toBe(`项目「乙项目」的画布无法读取：${notJson}`);

    // Back to the first: told again while it is shown.
    showCanvas("wf-1");
    expect(lastDescription()).toBe(`项目「甲项目」的画布无法读取：${notJson}`);
  });

  it("names a canvas that cannot be saved whichever canvas is shown, under the saving message", () => {
    showCanvas("wf-1");
    reportStoreResult(damaged, "open", notJson);
    reportStoreResult(empty, "save", "磁盘已满");
    expect(showToast).toHaveBeenLastCalledWith("warning", SAVE_FAILURE_MESSAGE, {
      id: TOAST,
      description: `项目「甲项目」的画布无法读取：${notJson}\n项目「乙项目」的画布无法保存：磁盘已满`,
      duration: Infinity,
    });
  });
});
