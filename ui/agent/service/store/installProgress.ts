// Where an installation or update of the agent service stands, page-wide.

import { createStore } from "zustand/vanilla";

export type InstallPhase = "idle" | "checking" | "pending" | "download" | "extract" | "restore";

export interface InstallProgress {
  inProgress: boolean;
  percent: number;
  phase: InstallPhase;
}

const WORKING: ReadonlySet<InstallPhase> = new Set(["download", "extract", "restore"]);

export const agentInstallProgress = createStore<InstallProgress>()(() => ({ inProgress: false, percent: 0, phase: "idle" }));

export function setInstallProgress(phase: InstallPhase, percent = agentInstallProgress.getState().percent): void {
  const clamped = Math.min(100, Math.max(0, Math.round(Number.isFinite(percent) ? percent : 0)));
  agentInstallProgress.setState({ phase, percent: clamped, inProgress: WORKING.has(phase) }, true);
}

export const installInProgress = () => agentInstallProgress.getState().inProgress;
