import { pageMediaRegisters } from "@/canvas";
import { downloadStoredFile } from "@/native";
import { showErrorToast, showToast } from "@/widgets";
import { downloadStoredMedia } from "../frame";
import { AUDIO_DOWNLOAD_TEXTS } from "./wiring/audioFiles";

vi.mock("@/native", async (original) => ({ ...(await original<object>()), downloadStoredFile: vi.fn() }));
vi.mock("@/widgets", async (original) => ({ ...(await original<object>()), showToast: vi.fn(), showErrorToast: vi.fn() }));

const download = vi.mocked(downloadStoredFile);
const downloadAudio = (workflowId: string, audio: { md5: string; ext: string } | null) => downloadStoredMedia("audio", workflowId, audio, AUDIO_DOWNLOAD_TEXTS);

beforeAll(async () => {
  await pageMediaRegisters.audio.registerExternal("wf", { md5: "named", ext: "wav", path: "/d/named.wav", name: "旁白.wav", size: 1 });
  await pageMediaRegisters.audio.registerExternal("wf", { md5: "bare", ext: "", path: "/d/bare", name: "", size: 1 });
});

afterEach(() => vi.clearAllMocks());

describe("downloading the audio node's file", () => {
  it.each([
    ["proposes the stored file's name", "named", "ogg", "旁白.wav"],
    ["proposes audio.mp3 for a file without a name or extension", "bare", "", "audio.mp3"],
  ])("%s and tells when it is done", async (_case, md5, ext, proposed) => {
    download.mockResolvedValue(true);
    await downloadAudio("wf", { md5, ext });
    expect(download).toHaveBeenCalledWith("audio", expect.any(String), proposed);
    expect(showToast).toHaveBeenCalledWith("success", "音频已下载");
  });

  it.each([
    ["no stored file", null, "音频文件不存在"],
    ["a file the workflow does not have", { md5: "gone", ext: "mp3" }, "音频文件不存在"],
  ])("refuses %s", async (_case, audio, message) => {
    await downloadAudio("wf", audio);
    expect(download).not.toHaveBeenCalled();
    expect(showToast).toHaveBeenCalledWith("error", message, { duration: Infinity });
  });

  it("says nothing when the dialog is cancelled, and shows a failed copy", async () => {
    download.mockResolvedValueOnce(false);
    await downloadAudio("wf", { md5: "named", ext: "wav" });
    expect(showToast).not.toHaveBeenCalled();
    download.mockRejectedValueOnce(new Error("磁盘已满"));
    await downloadAudio("wf", { md5: "named", ext: "wav" });
    expect(showErrorToast).toHaveBeenCalledWith(expect.objectContaining({ message: "磁盘已满" }), "下载失败");
  });
});
