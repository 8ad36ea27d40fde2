import { openAppDataDir } from "@/native";
import { showToast } from "@/widgets";
import { openWorkingFolder } from "./workingFolder";

vi.mock("@/native", () => ({ openAppDataDir: vi.fn() }));
vi.mock("@/widgets", () => ({ showToast: vi.fn(), errorMessageOf: (error: unknown) => (error instanceof Error ? error.message : String(error)) }));

describe("opening the working folder", () => {
  beforeEach(() => vi.clearAllMocks());

  it("answers true when the folder opened", async () => {
    vi.mocked(openAppDataDir).mockResolvedValue();
    expect(await openWorkingFolder()).toBe(true);
    expect(showToast).not.toHaveBeenCalled();
  });

  it("tells why it failed in a toast and answers false, so the menu stays", async () => {
    vi.mocked(openAppDataDir).mockRejectedValue(new Error("no file manager"));
    expect(await openWorkingFolder()).toBe(false);
    expect(vi.mocked(showToast).mock.calls).toEqual([["error", "打开工作目录失败: no file manager"]]);
  });
});
