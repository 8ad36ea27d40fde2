// Which line the settings screen's service status bar shows: the first row that matches.

import type { InstallProgress } from "../store/installProgress";
import type { KnownStatus } from "./status";

export type Light = "off" | "warning" | "running";
export type StatusAction = "restart" | "details" | "start" | "start-disabled" | "install" | null;

export interface StatusRow {
  light: Light;
  text: string;
  action: StatusAction;
  /** The row's extra: the chip, the version or the install progress. */
  extra: "unapplied" | "version" | "progress" | null;
}

export interface StatusBarInput {
  status: KnownStatus;
  keySaved: boolean;
  /** Own child running with a saved configuration that differs from the running one. */
  unapplied: boolean;
  progress: InstallProgress;
}

const row = (light: Light, text: string, action: StatusAction = null, extra: StatusRow["extra"] = null): StatusRow => ({
  light,
  text,
  action,
  extra,
});

export function statusRow({ status, keySaved, unapplied, progress }: StatusBarInput): StatusRow {
  if (!status) return row("off", "当前环境不管理 AI 服务，配置照常保存");
  if (status.installed) {
    if (status.childRunning && unapplied) return row("warning", "运行中 · 配置未生效", "restart", "unapplied");
    if (status.childRunning) return row("running", "AI 服务运行中", "details", "version");
    if (status.adopted) return row("off", "端口被外部程序占用 · 本应用不接管", "details");
    if (keySaved) return row("warning", "未运行", "start");
    return row("off", "未运行 · 缺 API Key", "start-disabled");
  }
  if (progress.inProgress) return row("warning", "正在安装 AI 服务", null, "progress");
  return row("off", "Agent 服务尚未安装", "install");
}

export function progressText(progress: InstallProgress): string {
  if (progress.phase === "download") return `下载中 ${progress.percent}%`;
  if (progress.phase === "extract") return `解压中 ${progress.percent}%`;
  return "正在安装";
}
