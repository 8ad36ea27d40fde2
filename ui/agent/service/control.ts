// The page side of the agent service: starting, checking, installing, the progress of an
// installation and the prompts. Everything runs through injected ports so that each window (and
// each test) has its own copy; the page's copy is made in wiring/pageService.ts.

import type { ToastKind } from "@/widgets";
import { type AgentManifest } from "./model/manifest";
import { differingFields, hasApiKey, startConfigOf, type AgentConfigField, type AgentStartConfig, type AiForStart } from "./model/startConfig";
import type { KnownStatus } from "./model/status";
import { installInProgress, setInstallProgress, agentInstallProgress } from "./store/installProgress";
import { requestAgentPrompt } from "./store/prompts";
import { createServiceSlot, type ServiceSlot } from "./store/slot";

export interface ProgressEvent {
  phase: string;
  percent: number;
}

export interface AgentServicePorts {
  desktop(): boolean;
  /** The status, or null when unknown (no desktop shell, or the command failed). */
  status(): Promise<KnownStatus>;
  install(manifest: AgentManifest): Promise<string>;
  start(config: AgentStartConfig): Promise<string>;
  stop(): Promise<void>;
  onProgress(handler: (event: ProgressEvent) => void): () => void;
  fetchManifest(): Promise<AgentManifest>;
  savedAi(): AiForStart;
  /** Opens the chat connection once the service runs. */
  openGate(): Promise<unknown>;
  toast(kind: ToastKind, message: string, options: { id: string; duration?: number }): void;
  dismissToast(id: string): void;
}

export const RUNTIME_TOAST = "parvel-agent-runtime";
const INSTALL_TOAST = "parvel-agent-install";
const CONCURRENT_INSTALL = "已在进行中";

export const FIRST_INSTALL_LABEL = "AI 服务安装";
export const UPDATE_LABEL = "AI 服务更新";

const PHASE_WORD: Record<string, string> = { download: "下载中", extract: "解压中" };

const textOf = (error: unknown) => (typeof error === "string" ? error : error instanceof Error ? error.message : String(error));

export type AgentService = ReturnType<typeof createAgentService>;

export function createAgentService(ports: AgentServicePorts, slot: ServiceSlot = createServiceSlot()) {
  let running: AgentStartConfig | null = null;
  let label = UPDATE_LABEL;
  let unlistenProgress: (() => void) | null = null;

  const config = () => startConfigOf(ports.savedAi());

  let lastStatus: KnownStatus = null;

  async function getAgentStatus(): Promise<KnownStatus> {
    lastStatus = await ports.status();
    return lastStatus;
  }

  /** The saved fields the running service does not use, by the latest status read. */
  function differingAgentFields(ai: AiForStart): Set<AgentConfigField> {
    return lastStatus?.childRunning && running ? differingFields(ai, running) : new Set();
  }

  async function start(startConfig: AgentStartConfig): Promise<void> {
    let answer: string;
    try {
      answer = await ports.start(startConfig);
    } catch (error) {
      ports.toast("error", `AI 服务启动失败: ${textOf(error)}`, { id: RUNTIME_TOAST, duration: 10_000 });
      return;
    }
    if (answer !== "started") return;
    running = startConfig;
    await ports.openGate();
  }

  function onProgress({ phase, percent }: ProgressEvent): void {
    if (phase === "ready") {
      ports.dismissToast(RUNTIME_TOAST);
      if (agentInstallProgress.getState().phase !== "restore") setInstallProgress("idle", 0);
      return;
    }
    const word = PHASE_WORD[phase];
    if (!word) return;
    setInstallProgress(phase as "download" | "extract", percent);
    const shown = agentInstallProgress.getState().percent;
    ports.toast("loading", `${label} · ${word} ${shown}%`, { id: RUNTIME_TOAST });
  }

  /** Registers the progress listener once per page. */
  function listenForProgress(): void {
    if (!unlistenProgress && ports.desktop()) unlistenProgress = ports.onProgress(onProgress);
  }

  /** Installs the manifest's package; true when it is installed. */
  async function install(manifest: AgentManifest, installLabel: string): Promise<boolean> {
    label = installLabel;
    listenForProgress();
    try {
      await ports.install(manifest);
      return true;
    } catch (error) {
      const text = textOf(error);
      // Another window is installing; it shows the progress and the outcome.
      if (text.includes(CONCURRENT_INSTALL)) return false;
      ports.toast("error", `AI 服务安装失败: ${text}`, { id: INSTALL_TOAST, duration: 20_000 });
      return false;
    }
  }

  async function startAgentService(mode: "start" | "restart"): Promise<void> {
    if (!ports.desktop()) return;
    if (!hasApiKey(ports.savedAi())) {
      ports.toast("error", "请先在下方「连接」填写 API Key 并保存", { id: RUNTIME_TOAST, duration: 8_000 });
      return;
    }
    await slot.run(async () => {
      if (installInProgress()) {
        ports.toast("info", "AI 服务正在更新,请稍后再试", { id: RUNTIME_TOAST, duration: 6_000 });
        return;
      }
      if (mode === "restart") await ports.stop().catch(() => {});
      await start(config());
    });
  }

  async function checkAgentService(reason: "startup" | "panel"): Promise<void> {
    if (!ports.desktop()) return;
    await slot.run(async () => {
      const status = await getAgentStatus();
      if (!status) return;
      const startConfig = config();
      const keyed = startConfig.apiKey !== "";
      if (reason === "startup") {
        if (status.installed && keyed && !status.childRunning) await start(startConfig);
        return;
      }
      if (installInProgress()) return;
      if (!status.installed) requestAgentPrompt("notInstalled");
      else if (!status.childRunning && !status.adopted) {
        if (keyed) await start(startConfig);
        else requestAgentPrompt("missingKey");
      }
    });
  }

  async function ensureAgentReady(): Promise<boolean> {
    const status = await getAgentStatus();
    if (!status) return true;
    if (status.installed && hasApiKey(ports.savedAi())) return true;
    requestAgentPrompt(status.installed ? "missingKey" : "notInstalled");
    return false;
  }

  async function installAgentService({ skipMissingKeyDialog = false } = {}): Promise<void> {
    if (!ports.desktop()) return;
    await slot.run(async () => {
      let manifest: AgentManifest;
      try {
        manifest = await ports.fetchManifest();
      } catch {
        ports.toast("info", "没拿到 AI 服务安装包(服务器还没发布,或没有网络)", { id: RUNTIME_TOAST, duration: 8_000 });
        return;
      }
      if (!(await install(manifest, FIRST_INSTALL_LABEL))) return;
      const startConfig = config();
      if (startConfig.apiKey !== "") await start(startConfig);
      else if (!skipMissingKeyDialog) requestAgentPrompt("missingKey");
    });
  }

  return {
    agentStartConfig: config,
    getAgentStatus,
    startAgentService,
    checkAgentService,
    ensureAgentReady,
    installAgentService,
    listenForProgress,
    runningConfig: () => running,
    differingAgentFields,
    /** For the automatic update, which shares the slot and the start and install steps. */
    internals: { slot, start, install, config },
  };
}
