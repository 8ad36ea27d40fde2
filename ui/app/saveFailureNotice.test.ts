import { reportStoreResult } from "@/persistence/saveHealth";
import { installSaveFailureNotice, READ_FAILURE_MESSAGE, SAVE_FAILURE_MESSAGE } from "./saveFailureNotice";
import { dismissToast, showToast } from "@/widgets/toasts";

vi.mock("@/widgets/toasts", () => ({ showToast: vi.fn(), dismissToast: vi.fn() }));

describe("save failure notice", () => {
  it("shows one persistent warning per run of failures and removes it when saving works", () => {
    installSaveFailureNotice();
    reportStoreResult("parvel2-store.json", "save", "磁盘已满");
    reportStoreResult("parvel2-store.json", "save", "磁盘已满");
    reportStoreResult("canvases/wf-1234/canvas.json", "write", "句柄无效");
    expect(showToast).toHaveBeenCalledTimes(1);
    expect(showToast).toHaveBeenCalledWith("warning", SAVE_FAILURE_MESSAGE, {
      id: "store-save-failure",
      description: "磁盘已满",
      duration: Infinity,
    });

    reportStoreResult("parvel2-store.json", "save", null);
    expect(dismissToast).not.toHaveBeenCalled();
    reportStoreResult("canvases/wf-1234/canvas.json", "write", null);
    expect(dismissToast).toHaveBeenCalledWith("store-save-failure");

    reportStoreResult("parvel2-store.json", "save", "磁盘已满");
    expect(showToast).toHaveBeenCalledTimes(2);
    reportStoreResult("parvel2-store.json", "save", null);
  });

  it("says a file could not be read, not saved, when the run begins with a file that would not open", () => {
    installSaveFailureNotice();
    const cause = "解析存储文件失败: parvel2-store.json: 第 40 字节处不是有效的 JSON";
    reportStoreResult("parvel2-store.json", "open", cause);
    expect(showToast).toHaveBeenLastCalledWith("warning", READ_FAILURE_MESSAGE, { id: "store-save-failure", description: cause, duration: Infinity });
    reportStoreResult("parvel2-store.json", "open", null);
  });
});
