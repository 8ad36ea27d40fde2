// The service status bar at the top of the settings screen's AI tab: where the agent service
// stands, with the one action that fits (install, start, restart) and its details.

import { useCallback, useEffect, useRef, useState } from "react";
import { useStore } from "zustand";
import { useDismissOnOutsidePress } from "@/widgets";
import { manifestText, type AgentManifest } from "../model/manifest";
import { hasApiKey } from "../model/startConfig";
import type { KnownStatus } from "../model/status";
import { progressText, statusRow, type StatusRow } from "../model/statusBar";
import { agentInstallProgress } from "../store/installProgress";
import { fetchAgentManifest, pageAgentService, savedAiSettings } from "../wiring/pageService";
import "./agentService.css";

/** Status, manifest and the running configuration, read when the bar opens and after its own actions. */
function useServiceView() {
  const [status, setStatus] = useState<KnownStatus | undefined>(undefined);
  const [manifest, setManifest] = useState<AgentManifest | null>(null);
  const manifestAsked = useRef(false);
  const refresh = useCallback(async () => setStatus(await pageAgentService.getAgentStatus()), []);
  useEffect(() => void refresh(), [refresh]);
  useEffect(() => {
    if (!status || status.installed || manifestAsked.current) return;
    manifestAsked.current = true;
    fetchAgentManifest().then(setManifest, () => {});
  }, [status]);
  return { status, manifest, refresh };
}

/** Drawn inside the settings screen, which draws it anew after each save: the saved values are read on each drawing. */
export function AgentServiceSection() {
  const ai = savedAiSettings();
  const { status, manifest, refresh } = useServiceView();
  const progress = useStore(agentInstallProgress);
  const [detailsOpen, setDetailsOpen] = useState(false);
  const [busy, setBusy] = useState(false);

  const act = (work: () => Promise<void>) => async () => {
    setBusy(true);
    try {
      await work();
    } finally {
      setBusy(false);
      await refresh();
    }
  };

  if (status === undefined) return <div className="agent-service-bar" aria-busy="true" />;
  const unapplied = pageAgentService.differingAgentFields(ai).size > 0;
  const shown = statusRow({ status, keySaved: hasApiKey(ai), unapplied, progress });

  return (
    <div className="agent-service-bar" data-light={shown.light}>
      <span className={`agent-service-light is-${shown.light}`} aria-hidden="true" />
      <span className="agent-service-text">{shown.text}</span>
      <RowExtra row={shown} version={status?.version ?? null} progressLine={progressText(progress)} percent={progress.percent} manifest={manifest} />
      <RowAction
        row={shown}
        busy={busy}
        onStart={act(() => pageAgentService.startAgentService("start"))}
        onRestart={act(() => pageAgentService.startAgentService("restart"))}
        onInstall={act(() => pageAgentService.installAgentService({ skipMissingKeyDialog: true }))}
        onDetails={() => setDetailsOpen((open) => !open)}
      />
      {detailsOpen && shown.action === "details" && (
        <ServiceDetails version={status?.version ?? null} adopted={!!status?.adopted} onClose={() => setDetailsOpen(false)} />
      )}
    </div>
  );
}

function RowExtra({ row, version, progressLine, percent, manifest }: {
  row: StatusRow;
  version: string | null;
  progressLine: string;
  percent: number;
  manifest: AgentManifest | null;
}) {
  if (row.extra === "unapplied") return <span className="agent-service-chip">新配置要重启服务才生效</span>;
  if (row.extra === "version") return version ? <span className="agent-service-version">v{version}</span> : null;
  if (row.extra !== "progress") return null;
  return (
    <span className="agent-service-progress">
      <span className="agent-service-progress-text">
        {progressLine}
        {manifest && manifestText(manifest)}
      </span>
      <span className="agent-service-progress-bar" role="progressbar" aria-valuenow={percent} aria-valuemin={0} aria-valuemax={100}>
        <span style={{ width: `${percent}%` }} />
      </span>
    </span>
  );
}

function RowAction({ row, busy, onStart, onRestart, onInstall, onDetails }: {
  row: StatusRow;
  busy: boolean;
  onStart: () => void;
  onRestart: () => void;
  onInstall: () => void;
  onDetails: () => void;
}) {
  switch (row.action) {
    case "restart":
      return <ActionButton label="重启并生效" disabled={busy} onClick={onRestart} />;
    case "start":
    case "start-disabled":
      return <ActionButton label="启动服务" disabled={busy || row.action === "start-disabled"} onClick={onStart} />;
    case "install":
      return <ActionButton label="安装" disabled={busy} onClick={onInstall} />;
    case "details":
      return <ActionButton label="详情 ▾" onClick={onDetails} className="agent-service-details-toggle" />;
    default:
      return null;
  }
}

function ActionButton({ label, disabled, onClick, className }: { label: string; disabled?: boolean; onClick: () => void; className?: string }) {
  return (
    <button
      type="button"
      className={`agent-service-button ${className ?? ""}`}
      disabled={disabled}
      onMouseDown={(event) => event.preventDefault()}
      onClick={onClick}
    >
      {label}
    </button>
  );
}

function ServiceDetails({ version, adopted, onClose }: { version: string | null; adopted: boolean; onClose: () => void }) {
  const ref = useRef<HTMLDivElement | null>(null);
  useDismissOnOutsidePress([ref], onClose, true, ".agent-service-details-toggle");
  return (
    <div className="agent-service-details" ref={ref} role="dialog">
      <div>
        <span>版本</span>
        <span>{version ?? "未知"}</span>
      </div>
      <div>
        <span>端口</span>
        <span>127.0.0.1:8787</span>
      </div>
      {adopted && <p>8787 正被外部程序监听，本应用不接管、不重复启动。</p>}
    </div>
  );
}
