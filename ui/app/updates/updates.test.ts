import { FakeBridge } from "@/test/fakeBridge";
import { setBridgeTransport } from "@/native/bridge";
import { UPDATER_PROGRESS_EVENT } from "@/native";
import { getSettings } from "@/persistence";
import { showErrorToast, showToast } from "@/widgets";
import { createAboutUpdater, type UpdateState } from "./aboutUpdater";
import { autoCheckForUpdate } from "./autoCheck";
import { followDownload } from "./downloadSteps";
import { installUpdateFromPrompt } from "./installFromPrompt";
import { closeUpdatePrompt, getUpdatePrompt } from "./promptState";
import { parseReleaseNotes } from "./releaseNotes";

vi.mock("@/persistence", async (original) => ({
  ...(await original<typeof import("@/persistence")>()),
  getSettings: vi.fn(),
  flushStores: vi.fn(async () => {}),
}));
vi.mock("@/widgets", async (original) => ({
  ...(await original<typeof import("@/widgets")>()),
  showToast: vi.fn(),
  showErrorToast: vi.fn(),
}));

const CHECK = "plugin:updater|check";
const INSTALL = "plugin:updater|download_and_install";
const CLOSE = "plugin:updater|close";
const offer = (rid: number, body?: string) => ({ rid, version: "1.2.0", currentVersion: "0.0.1", body });

let bridge: FakeBridge;

/** The download answers after sending these events, as the shell does. */
function downloadSends(events: { event: string; data: object }[]) {
  bridge.handle(INSTALL, ({ rid }) => {
    for (const event of events) bridge.emit(UPDATER_PROGRESS_EVENT, { rid, ...event });
    return { progressEvents: events.length };
  });
}

const chunks = (total: number | undefined, sizes: number[]) => [
  { event: "Started", data: total === undefined ? {} : { contentLength: total } },
  ...sizes.map((chunkLength) => ({ event: "Progress", data: { chunkLength } })),
  { event: "Finished", data: {} },
];

function settings(update: { autoCheck: boolean; notify: boolean }) {
  vi.mocked(getSettings).mockReturnValue({ update } as ReturnType<typeof getSettings>);
}

beforeEach(() => {
  bridge = new FakeBridge("main");
  bridge.answer(CLOSE, null).answer("plugin:process|restart", null);
  setBridgeTransport(bridge.transport);
  vi.mocked(showToast).mockReset();
  vi.mocked(showErrorToast).mockReset();
  closeUpdatePrompt();
});
afterEach(() => setBridgeTransport(undefined));

describe("parseReleaseNotes", () => {
  it.each([
    [
      "lead lines around a list, blanks and CRLF dropped",
      "本次更新：\r\n- 更快的画布\r\n*  修复若干问题\r\n   \r\n感谢使用",
      [
        { kind: "lead", text: "本次更新：" },
        { kind: "list", items: ["更快的画布", "修复若干问题"] },
        { kind: "lead", text: "感谢使用" },
      ],
    ],
    ["a lead line splits two lists", "• a\nx\n- b", [{ kind: "list", items: ["a"] }, { kind: "lead", text: "x" }, { kind: "list", items: ["b"] }]],
    ["a marker without white space is a lead line", "-5% 内存\n<b>粗</b>", [{ kind: "lead", text: "-5% 内存" }, { kind: "lead", text: "<b>粗</b>" }]],
    ["only blank lines", "\n  \r\n", []],
  ])("%s", (_name, text, blocks) => {
    expect(parseReleaseNotes(text)).toEqual(blocks);
  });
});

describe("download steps", () => {
  it.each([
    ["1,000 bytes in 300/300/300/100", 1000, [300, 300, 300, 100], [0, 30, 60, 90, 100]],
    ["more bytes than announced stop at 100", 100, [80, 80], [0, 80, 100]],
    ["an unknown size", undefined, [300, 300], [null, null, null]],
    ["a zero size counts as unknown", 0, [10], [null, null]],
  ])("%s", (_name, total, sizes, percents) => {
    const step = followDownload();
    const shown = chunks(total, sizes).map((event) => step(event as never));
    expect(shown).toEqual([...percents.map((percent) => ({ kind: "downloading", percent })), { kind: "installing" }]);
  });

  it("the prompt's install shows each step under one toast id, then restarts", async () => {
    bridge.answer(CHECK, offer(3));
    downloadSends(chunks(1000, [300, 300, 300, 100]));
    await installUpdateFromPrompt();
    expect(vi.mocked(showToast).mock.calls).toEqual(
      ["正在下载更新 · 0%", "正在下载更新 · 30%", "正在下载更新 · 60%", "正在下载更新 · 90%", "正在下载更新 · 100%", "正在安装更新…"].map(
        (text) => ["loading", text, { id: "parvel2-app-update" }],
      ),
    );
    expect(bridge.callsOf("plugin:process|restart")).toHaveLength(1);
    expect(bridge.callsOf(CLOSE)).toEqual([{ rid: 3 }]);
  });

  it("the prompt's install of a package of unknown size shows no percentage", async () => {
    bridge.answer(CHECK, offer(3));
    downloadSends(chunks(undefined, [300]));
    await installUpdateFromPrompt();
    expect(vi.mocked(showToast).mock.calls.map((call) => call[1])).toEqual(["正在下载更新", "正在下载更新", "正在安装更新…"]);
  });

  it.each([
    ["a failed check", () => bridge.fail(CHECK, "更新服务返回 HTTP 500"), ["error", "检查更新失败：更新服务返回 HTTP 500", 10_000]],
    ["no update", () => bridge.answer(CHECK, null), ["info", "已经是最新版本", 6_000]],
    [
      "a failed install",
      () => bridge.answer(CHECK, offer(4)).fail(INSTALL, "签名校验失败"),
      ["error", "安装更新失败：签名校验失败", 10_000],
    ],
  ])("the prompt's install after %s tells so and does not restart", async (_name, arrange, [kind, text, duration]) => {
    arrange();
    await installUpdateFromPrompt();
    expect(showToast).toHaveBeenLastCalledWith(kind, text, { id: "parvel2-app-update", duration });
    expect(bridge.callsOf("plugin:process|restart")).toEqual([]);
  });
});

describe("the About panel's updater", () => {
  it("a second check releases the first check's handle and keeps the new one", async () => {
    let rid = 0;
    bridge.handle(CHECK, () => offer(++rid, "- x"));
    const states: UpdateState[] = [];
    const updater = createAboutUpdater((state) => states.push(state));

    await updater.check();
    expect(bridge.callsOf(CLOSE)).toEqual([]);
    await updater.check();
    expect(bridge.callsOf(CLOSE)).toEqual([{ rid: 1 }]);
    expect(states.at(-1)).toEqual({ kind: "available", version: "1.2.0", notes: "- x" });

    updater.close();
    expect(bridge.callsOf(CLOSE)).toEqual([{ rid: 1 }, { rid: 2 }]);
  });

  it("installs with the kept handle: unknown size, then installing, then restart", async () => {
    bridge.answer(CHECK, offer(5));
    downloadSends(chunks(undefined, [300]));
    const states: UpdateState[] = [];
    const updater = createAboutUpdater((state) => states.push(state));
    await updater.check();
    await updater.install();
    expect(states.slice(2)).toEqual([
      { kind: "downloading", percent: null },
      { kind: "downloading", percent: null },
      { kind: "downloading", percent: null },
      { kind: "installing" },
    ]);
    expect(bridge.callsOf(INSTALL)).toEqual([{ rid: 5 }]);
    expect(bridge.callsOf("plugin:process|restart")).toHaveLength(1);
  });

  it("a failed check tells so for a while and goes back to idle", async () => {
    bridge.fail(CHECK, "网络错误");
    const states: UpdateState[] = [];
    await createAboutUpdater((state) => states.push(state)).check();
    expect(showToast).toHaveBeenCalledWith("error", "检查更新失败：网络错误", { duration: 10_000 });
    expect(showErrorToast).not.toHaveBeenCalled();
    expect(states).toEqual([{ kind: "checking" }, { kind: "idle" }]);
  });
});

describe("an update failure's message", () => {
  const unreachable =
    "请求更新服务失败: http://127.0.0.1:8000/api/app/version: ConnectionFailed: Failed to connect to 127.0.0.1 port 8000 after 0 ms: Could not connect to server";
  const flows = {
    "the prompt": () => installUpdateFromPrompt(),
    "the About panel": () => createAboutUpdater(() => {}).check(),
  };

  // The updater leads with what failed and appends the technical cause (addresses, library texts):
  // the message keeps the lead, the whole text goes to the log.
  it.each([
    ["an unreachable service", unreachable, "检查更新失败：请求更新服务失败"],
    ["a refusing service", "更新服务返回 HTTP 502", "检查更新失败：更新服务返回 HTTP 502"],
    ["a failure without a readable lead", "TypeError: Load failed", "检查更新失败"],
  ])("after %s is readable, in the prompt and the About panel alike", async (_case, failure, shown) => {
    const logged = vi.spyOn(console, "warn").mockImplementation(() => {});
    bridge.fail(CHECK, failure);
    for (const check of Object.values(flows)) {
      vi.mocked(showToast).mockClear();
      await check();
      expect(showToast).toHaveBeenCalledWith("error", shown, expect.objectContaining({ duration: 10_000 }));
    }
    expect(logged).toHaveBeenCalledWith(expect.stringContaining(failure));
    logged.mockRestore();
  });

  it("after a failed download keeps the lead of the updater's text too", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    bridge.answer(CHECK, offer(6)).fail(INSTALL, "下载更新失败: http://127.0.0.1:1/none.tar.gz: ConnectionFailed: Connection refused");
    await installUpdateFromPrompt();
    expect(showToast).toHaveBeenLastCalledWith("error", "安装更新失败：下载更新失败", { id: "parvel2-app-update", duration: 10_000 });
    const updater = createAboutUpdater(() => {});
    await updater.check();
    await updater.install();
    expect(showToast).toHaveBeenLastCalledWith("error", "安装更新失败：下载更新失败", { duration: 10_000 });
    vi.mocked(console.warn).mockRestore();
  });
});

describe("autoCheckForUpdate", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("checks 5 s after start, releases the handle and opens the prompt", async () => {
    settings({ autoCheck: true, notify: true });
    bridge.answer(CHECK, offer(9, "- 更快"));
    autoCheckForUpdate();
    await vi.advanceTimersByTimeAsync(4_999);
    expect(bridge.callsOf(CHECK)).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(getUpdatePrompt()).toEqual({ open: true, version: "1.2.0", notes: "- 更快" });
    expect(bridge.callsOf(CLOSE)).toEqual([{ rid: 9 }]);
  });

  it("with autoCheck off asks nothing", async () => {
    settings({ autoCheck: false, notify: true });
    autoCheckForUpdate();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(bridge.calls).toEqual([]);
  });

  it("with notify off checks but opens no prompt", async () => {
    settings({ autoCheck: true, notify: false });
    bridge.answer(CHECK, offer(9));
    autoCheckForUpdate();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(bridge.callsOf(CHECK)).toHaveLength(1);
    expect(getUpdatePrompt().open).toBe(false);
  });

  it("is silent when the check fails", async () => {
    settings({ autoCheck: true, notify: true });
    bridge.fail(CHECK, "更新服务返回 HTTP 500");
    autoCheckForUpdate();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(showToast).not.toHaveBeenCalled();
    expect(getUpdatePrompt().open).toBe(false);
  });
});
