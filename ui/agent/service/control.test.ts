import { createAgentService, RUNTIME_TOAST, type AgentServicePorts } from "./control";
import { createAutoUpdate } from "./autoUpdate";
import type { AgentManifest } from "./model/manifest";
import type { ServiceStatus } from "./model/status";
import { agentInstallProgress, setInstallProgress } from "./store/installProgress";
import { agentPrompts, dismissAgentPrompt } from "./store/prompts";

const INSTALLED: ServiceStatus = { installed: true, version: "1.0.0", childRunning: false, portListening: false, adopted: false };
const MANIFEST: AgentManifest = { version: "1.1.0", url: "http://x/agent.zip", sha256: "a".repeat(64), size: 2_000_000 };
const KEY = "sk-secret-key";

function ai(apiKey = KEY, advanced: Record<string, string> = {}) {
  return { apiKey, baseUrl: " https://api.example ", model: "m1", advanced };
}

/** Ports answering like an installed, stopped service, with every call recorded. */
function fakePorts(overrides: Partial<AgentServicePorts> = {}) {
  const toasts: { kind: string; message: string; id: string; duration?: number }[] = [];
  let progress: ((event: { phase: string; percent: number }) => void) | null = null;
  const ports = {
    desktop: () => true,
    status: vi.fn(async () => ({ ...INSTALLED })),
    install: vi.fn(async () => "1.1.0"),
    start: vi.fn(async () => "started"),
    stop: vi.fn(async () => {}),
    onProgress: vi.fn((handler) => {
      progress = handler;
      return () => {};
    }),
    fetchManifest: vi.fn(async () => MANIFEST),
    savedAi: vi.fn(() => ai()),
    openGate: vi.fn(async () => true),
    toast: vi.fn((kind, message, options) => void toasts.push({ kind, message, ...options })),
    dismissToast: vi.fn(),
    ...overrides,
  } satisfies AgentServicePorts;
  return { ports, toasts, emitProgress: (phase: string, percent: number) => progress?.({ phase, percent }) };
}

beforeEach(() => {
  setInstallProgress("idle", 0);
  dismissAgentPrompt("missingKey");
  dismissAgentPrompt("notInstalled");
});

describe("starting the service", () => {
  it("sends trimmed settings with only the advanced values that are set, in the service's order", async () => {
    const { ports } = fakePorts({ savedAi: () => ai(` ${KEY} `, { maxRetries: " 3 ", protocol: "openai", windowTurns: "   ", requestTimeout: " 8000 " }) });
    const service = createAgentService(ports);
    await service.startAgentService("start");
    expect(ports.start).toHaveBeenCalledWith({
      apiKey: KEY,
      baseUrl: "https://api.example",
      model: "m1",
      envExtra: [
        { name: "MODEL_PROTOCOL", value: "openai" },
        { name: "REQUEST_TIMEOUT", value: "8000" },
        { name: "MAX_RETRIES", value: "3" },
      ],
    });
    expect(ports.openGate).toHaveBeenCalledTimes(1);
    expect(service.runningConfig()?.apiKey).toBe(KEY);
  });

  it("without a key asks for one and starts nothing", async () => {
    const { ports, toasts } = fakePorts({ savedAi: () => ai("  ") });
    await createAgentService(ports).startAgentService("start");
    expect(ports.start).not.toHaveBeenCalled();
    expect(toasts).toEqual([{ kind: "error", message: "请先在下方「连接」填写 API Key 并保存", id: RUNTIME_TOAST, duration: 8000 }]);
  });

  it("drops a second start requested while the first runs", async () => {
    let finish!: (answer: string) => void;
    const { ports } = fakePorts({ start: vi.fn(() => new Promise<string>((resolve) => (finish = resolve))) });
    const service = createAgentService(ports);
    const first = service.startAgentService("start");
    const second = service.startAgentService("start");
    await vi.waitFor(() => expect(ports.start).toHaveBeenCalledTimes(1));
    finish("started");
    await Promise.all([first, second]);
    expect(ports.start).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["already-running", 0, []],
    ["started", 1, []],
  ])("answer %s opens the chat connection %i time(s)", async (answer, gates) => {
    const { ports } = fakePorts({ start: vi.fn(async () => answer) });
    const service = createAgentService(ports);
    await service.startAgentService("start");
    expect(ports.openGate).toHaveBeenCalledTimes(gates);
    expect(service.runningConfig() !== null).toBe(gates > 0);
  });

  it("shows the start failure's text; a restart stops first and ignores a failed stop", async () => {
    const order: string[] = [];
    const { ports, toasts } = fakePorts({
      start: async () => (order.push("start"), Promise.reject("端口被占用")),
      stop: async () => (order.push("stop"), Promise.reject("x")),
    });
    await createAgentService(ports).startAgentService("restart");
    expect(order).toEqual(["stop", "start"]);
    expect(toasts).toEqual([{ kind: "error", message: "AI 服务启动失败: 端口被占用", id: RUNTIME_TOAST, duration: 10_000 }]);
  });

  it("refuses while an installation runs", async () => {
    setInstallProgress("download", 10);
    const { ports, toasts } = fakePorts();
    await createAgentService(ports).startAgentService("start");
    expect(ports.start).not.toHaveBeenCalled();
    expect(toasts[0]).toMatchObject({ kind: "info", message: "AI 服务正在更新,请稍后再试", duration: 6000 });
  });

  it("never writes the key or the configuration to the console", async () => {
    const spies = (["log", "info", "warn", "error", "debug"] as const).map((name) => vi.spyOn(console, name).mockImplementation(() => {}));
    const { ports } = fakePorts({ start: vi.fn(async () => Promise.reject("boom")) });
    await createAgentService(ports).startAgentService("restart");
    for (const spy of spies) {
      expect(JSON.stringify(spy.mock.calls)).not.toContain(KEY);
      spy.mockRestore();
    }
  });
});

describe("saved settings not in effect", () => {
  it.each([
    [true, ["model"]],
    [false, []],
  ])("with the own child running %s, the changed fields are %j", async (childRunning, fields) => {
    let saved = ai();
    const { ports } = fakePorts({ savedAi: () => saved, status: vi.fn(async () => ({ ...INSTALLED, childRunning })) });
    const service = createAgentService(ports);
    await service.startAgentService("start");
    await service.getAgentStatus();
    saved = { ...ai(), model: "m2" };
    expect([...service.differingAgentFields(saved)]).toEqual(fields);
  });
});

describe("checks and readiness", () => {
  it.each([
    ["startup", { adopted: true, portListening: true }, KEY, true],
    ["startup", { childRunning: true }, KEY, false],
    ["startup", {}, "", false],
    ["panel", { adopted: true }, KEY, false],
    ["panel", {}, KEY, true],
  ] as const)("%s check with status %j and key %j starts: %s", async (reason, status, key, starts) => {
    const { ports } = fakePorts({ status: vi.fn(async () => ({ ...INSTALLED, ...status })), savedAi: () => ai(key) });
    await createAgentService(ports).checkAgentService(reason);
    expect(ports.start).toHaveBeenCalledTimes(starts ? 1 : 0);
  });

  it.each([
    [{ installed: false }, KEY, "notInstalled"],
    [{}, "", "missingKey"],
  ] as const)("the panel check with %j and key %j asks: %s", async (status, key, prompt) => {
    const { ports } = fakePorts({ status: vi.fn(async () => ({ ...INSTALLED, ...status })), savedAi: () => ai(key) });
    await createAgentService(ports).checkAgentService("panel");
    expect(agentPrompts.getState()[prompt]).toBe(true);
  });

  it.each([
    ["an unknown status", { status: vi.fn(async () => null) }, true, null],
    ["installed with a key", {}, true, null],
    ["installed without a key", { savedAi: () => ai("") }, false, "missingKey"],
    ["not installed", { status: vi.fn(async () => ({ ...INSTALLED, installed: false })) }, false, "notInstalled"],
  ] as const)("ensureAgentReady: %s", async (_name, overrides, ready, prompt) => {
    const { ports } = fakePorts(overrides as Partial<AgentServicePorts>);
    expect(await createAgentService(ports).ensureAgentReady()).toBe(ready);
    if (prompt) expect(agentPrompts.getState()[prompt]).toBe(true);
    else expect(agentPrompts.getState()).toEqual({ missingKey: false, notInstalled: false });
  });
});

describe("installing", () => {
  it("installs the manifest as given, then starts with a key", async () => {
    const { ports } = fakePorts({ status: vi.fn(async () => ({ ...INSTALLED, installed: false })) });
    await createAgentService(ports).installAgentService();
    expect(ports.install).toHaveBeenCalledWith(MANIFEST);
    expect(ports.start).toHaveBeenCalledTimes(1);
  });

  it.each([
    [false, true],
    [true, false],
  ])("without a key (skipMissingKeyDialog %s) asks for one: %s", async (skip, asks) => {
    const { ports } = fakePorts({ savedAi: () => ai("") });
    await createAgentService(ports).installAgentService({ skipMissingKeyDialog: skip });
    expect(ports.start).not.toHaveBeenCalled();
    expect(agentPrompts.getState().missingKey).toBe(asks);
  });

  it.each([
    ["the manifest cannot be fetched", { fetchManifest: vi.fn(async () => Promise.reject(new Error("404"))) }, [{ kind: "info", message: "没拿到 AI 服务安装包(服务器还没发布,或没有网络)", duration: 8000 }]],
    ["another window installs", { install: vi.fn(async () => Promise.reject("AI 服务安装已在进行中")) }, []],
    ["the download fails", { install: vi.fn(async () => Promise.reject("下载失败: 500")) }, [{ kind: "error", message: "AI 服务安装失败: 下载失败: 500", id: "parvel-agent-install", duration: 20_000 }]],
  ])("when %s: no start, and the toasts", async (_name, overrides, shown) => {
    const { ports, toasts } = fakePorts(overrides as Partial<AgentServicePorts>);
    await createAgentService(ports).installAgentService();
    expect(ports.start).not.toHaveBeenCalled();
    expect(toasts).toMatchObject(shown);
  });

  it("shows each progress event in one toast and the progress store; ready closes it", async () => {
    const { ports, toasts, emitProgress } = fakePorts({
      install: vi.fn(async () => {
        emitProgress("download", 42.6);
        expect(agentInstallProgress.getState()).toEqual({ phase: "download", percent: 43, inProgress: true });
        emitProgress("extract", 140);
        emitProgress("ready", 100);
        return "1.1.0";
      }),
    });
    await createAgentService(ports).installAgentService();
    expect(toasts.filter((t) => t.kind === "loading")).toEqual([
      { kind: "loading", message: "AI 服务安装 · 下载中 43%", id: RUNTIME_TOAST },
      { kind: "loading", message: "AI 服务安装 · 解压中 100%", id: RUNTIME_TOAST },
    ]);
    expect(ports.dismissToast).toHaveBeenCalledWith(RUNTIME_TOAST);
    expect(agentInstallProgress.getState()).toEqual({ phase: "idle", percent: 0, inProgress: false });
    expect(ports.onProgress).toHaveBeenCalledTimes(1);
  });
});

describe("automatic update", () => {
  function updater(overrides: Partial<AgentServicePorts> = {}, runStatus = "idle") {
    const fake = fakePorts(overrides);
    const service = createAgentService(fake.ports);
    let status = runStatus;
    const listeners = new Set<(s: string) => void>();
    let clock = 1_000_000;
    const run = {
      get: () => status,
      subscribe: (listener: (s: string) => void) => (listeners.add(listener), () => listeners.delete(listener)),
    };
    const update = createAutoUpdate(service, fake.ports, run, () => clock);
    return {
      ...fake,
      update,
      advance: (ms: number) => (clock += ms),
      setRun: (next: string) => {
        status = next;
        for (const listener of listeners) listener(next);
      },
    };
  }

  it("a manifest of the installed version changes nothing", async () => {
    const { ports, update } = updater({ fetchManifest: vi.fn(async () => ({ ...MANIFEST, version: "1.0.0" })) });
    await update.checkForUpdate("timer");
    expect(ports.install).not.toHaveBeenCalled();
    expect(agentInstallProgress.getState().phase).toBe("idle");
  });

  it("a newer version during a run waits, and is installed when the run turns idle", async () => {
    const { ports, update, setRun } = updater({}, "running");
    const stop = update.start(false);
    await update.checkForUpdate("timer");
    expect(ports.install).not.toHaveBeenCalled();
    expect(agentInstallProgress.getState().phase).toBe("pending");
    setRun("idle");
    await vi.waitFor(() => expect(ports.install).toHaveBeenCalledWith(MANIFEST));
    await vi.waitFor(() => expect(agentInstallProgress.getState().phase).toBe("idle"));
    stop();
  });

  it("the panel opened twice within five minutes fetches the manifest once", async () => {
    const { ports, update, advance } = updater({ fetchManifest: vi.fn(async () => ({ ...MANIFEST, version: "1.0.0" })) });
    await update.checkForUpdate("panel-open");
    advance(299_000);
    await update.checkForUpdate("panel-open");
    expect(ports.fetchManifest).toHaveBeenCalledTimes(1);
    advance(2_000);
    await update.checkForUpdate("panel-open");
    expect(ports.fetchManifest).toHaveBeenCalledTimes(2);
  });

  it("an update whose installation fails still starts the service with the configuration from before", async () => {
    const { ports, update, toasts } = updater({ install: vi.fn(async () => Promise.reject("校验失败")) });
    await update.checkForUpdate("timer");
    expect(toasts.some((t) => t.message === "AI 服务安装失败: 校验失败")).toBe(true);
    expect(ports.start).toHaveBeenCalledTimes(1);
    expect(agentInstallProgress.getState()).toEqual({ phase: "idle", percent: 0, inProgress: false });
  });

  it("does not start after the update when the port is adopted", async () => {
    const { ports, update } = updater({ status: vi.fn(async () => ({ ...INSTALLED, adopted: true })) });
    await update.checkForUpdate("timer");
    expect(ports.install).toHaveBeenCalled();
    expect(ports.start).not.toHaveBeenCalled();
  });
});
