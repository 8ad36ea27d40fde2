import { runEditorExport, type ExportToasts } from "./exportRunner";
import type { BridgeOutcome, EditorId } from "./model/editors";
import { createExportState } from "./store/exportState";

/** Toasts as a list of what the user would see, by toast id. */
function recordingToasts() {
  const shown = new Map<string | number, { kind: string; title: string; description: string }>();
  let next = 0;
  const toasts: ExportToasts = {
    loading: (title, description) => {
      const id = ++next;
      shown.set(id, { kind: "loading", title, description });
      return id;
    },
    dismiss: (id) => shown.delete(id),
    error: (id, title, description) => shown.set(id, { kind: "error", title, description }),
  };
  return { toasts, visible: () => [...shown.values()] };
}

function setup(callBridge: (editor: EditorId) => Promise<BridgeOutcome>) {
  const state = createExportState();
  const { toasts, visible } = recordingToasts();
  const run = (editor: EditorId) => runEditorExport(editor, { state, toasts, callBridge });
  return { state, run, visible };
}

const logs = (...lines: [string, string][]) => lines.map(([level, text]) => ({ level, text }));

describe("an editor export's outcome", () => {
  it.each([
    { why: "code 0 leaves nothing", editor: "davinci", outcome: { code: 0, logs: logs(["error", "ignored"]) }, toasts: [], notice: null },
    {
      why: "code 2 without error lines asks with the exit code",
      editor: "davinci",
      outcome: { code: 2, logs: logs(["info", "looking"]) },
      toasts: [],
      notice: { title: "达芬奇没有安装", message: "bridge 退出码 2" },
    },
    {
      why: "code 2 shows the last error line as written",
      editor: "jianying",
      outcome: { code: 2, logs: logs(["error", "first"], ["error", "找不到剪映\n请先安装"], ["info", "bye"]) },
      toasts: [],
      notice: { title: "剪映没有安装", message: "找不到剪映\n请先安装" },
    },
    {
      why: "another code turns the loading toast into an error with the last error line",
      editor: "davinci",
      outcome: { code: 1, logs: logs(["error", "脚本失败"], ["warning", "later"]) },
      toasts: [{ kind: "error", title: "达芬奇这边没走完", description: "脚本失败" }],
      notice: null,
    },
    {
      why: "a negative code without error lines reports the code",
      editor: "jianying",
      outcome: { code: -9, logs: [] },
      toasts: [{ kind: "error", title: "剪映这边没走完", description: "bridge 退出码 -9" }],
      notice: null,
    },
  ] as const)("$why", async ({ editor, outcome, toasts, notice }) => {
    const { state, run, visible } = setup(async () => outcome as BridgeOutcome);
    await run(editor);
    expect(visible()).toEqual(toasts);
    expect(state.getState()).toEqual({ busy: null, missingNotice: notice });
  });

  it("reports a failed command with its error text", async () => {
    const { state, run, visible } = setup(() => Promise.reject("另一个 bridge 正在运行"));
    await run("jianying");
    expect(visible()).toEqual([{ kind: "error", title: "打开剪映失败", description: "另一个 bridge 正在运行" }]);
    expect(state.getState().busy).toBeNull();
  });

  it("shows the loading toast and the busy editor while the bridge runs, and ignores any other request", async () => {
    let finish: (outcome: BridgeOutcome) => void = () => {};
    const calls: EditorId[] = [];
    const { state, run, visible } = setup((editor) => {
      calls.push(editor);
      return new Promise((resolve) => (finish = resolve));
    });
    const running = run("davinci");
    expect(state.getState().busy).toBe("davinci");
    expect(visible()).toEqual([
      { kind: "loading", title: "正在打开达芬奇…", description: "达芬奇没开的话要先等它起来,可能要几分钟" },
    ]);
    await run("jianying");
    await run("davinci");
    expect(calls).toEqual(["davinci"]);
    finish({ code: 0, logs: [] });
    await running;
    expect(state.getState().busy).toBeNull();
    const again = run("jianying");
    finish({ code: 0, logs: [] });
    await again;
    expect(calls).toEqual(["davinci", "jianying"]);
  });
});
