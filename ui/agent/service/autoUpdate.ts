// Keeps the installed agent service on the newest published version: checked hourly in the main
// window and when the panel opens, installed only while the agent is not in the middle of a run.

import type { AgentManifest } from "./model/manifest";
import { hasApiKey } from "./model/startConfig";
import { installInProgress, setInstallProgress } from "./store/installProgress";
import { UPDATE_LABEL, type AgentService, type AgentServicePorts } from "./control";

export const UPDATE_INTERVAL_MS = 3_600_000;
const PANEL_RECHECK_MS = 300_000;

export interface RunStatusPort {
  get(): string;
  subscribe(listener: (status: string) => void): () => void;
}

export type UpdateReason = "timer" | "panel-open";

const atRest = (status: string) => status === "idle" || status === "error";

export function createAutoUpdate(
  service: AgentService,
  ports: Pick<AgentServicePorts, "fetchManifest" | "savedAi" | "status">,
  run: RunStatusPort,
  now: () => number = Date.now,
) {
  let pending: AgentManifest | null = null;
  let lastFetch: number | null = null;
  let checking = false;

  async function updateNow(manifest: AgentManifest): Promise<void> {
    if (!hasApiKey(ports.savedAi())) return;
    const startConfig = service.internals.config();
    await service.internals.slot.run(async () => {
      pending = null;
      try {
        await service.internals.install(manifest, UPDATE_LABEL);
      } finally {
        // The old service was stopped by the install; bring it back whatever the outcome.
        setInstallProgress("restore", 100);
        const status = await service.getAgentStatus();
        if (!status?.childRunning && !status?.adopted) await service.internals.start(startConfig);
        setInstallProgress("idle", 0);
      }
    });
  }

  async function applyPendingUpdate(): Promise<void> {
    if (!pending || checking || installInProgress() || !atRest(run.get())) return;
    const manifest = pending;
    const status = await service.getAgentStatus();
    if (status?.installed && status.version === manifest.version) {
      pending = null;
      setInstallProgress("idle");
      return;
    }
    await updateNow(manifest);
  }

  async function checkForUpdate(reason: UpdateReason): Promise<void> {
    if (checking || installInProgress()) return;
    if (pending) return applyPendingUpdate();
    if (reason === "panel-open" && lastFetch !== null && now() - lastFetch < PANEL_RECHECK_MS) return;
    checking = true;
    let manifest: AgentManifest;
    let installedVersion: string | null;
    try {
      const status = await service.getAgentStatus();
      if (!status?.installed || !hasApiKey(ports.savedAi())) return;
      installedVersion = status.version;
      setInstallProgress("checking");
      try {
        manifest = await ports.fetchManifest();
      } finally {
        setInstallProgress("idle");
      }
      lastFetch = now();
    } catch {
      return;
    } finally {
      checking = false;
    }
    if (manifest.version === installedVersion) return;
    if (atRest(run.get())) return updateNow(manifest);
    pending = manifest;
    setInstallProgress("pending");
  }

  /** Starts the page's automatic updates; answers how to stop them. */
  function start(isMainWindow: boolean): () => void {
    service.listenForProgress();
    const unsubscribe = run.subscribe((status) => {
      if (atRest(status)) void applyPendingUpdate();
    });
    const timer = isMainWindow ? setInterval(() => void checkForUpdate("timer"), UPDATE_INTERVAL_MS) : null;
    return () => {
      unsubscribe();
      if (timer !== null) clearInterval(timer);
    };
  }

  return { checkForUpdate, applyPendingUpdate, start, pendingVersion: () => pending?.version ?? null };
}

export type AutoUpdate = ReturnType<typeof createAutoUpdate>;
