// The general tab: where the data lives, and which editor programs the export hands media to.

import { useEffect, useState } from "react";
import { errorMessageOf, showToast } from "@/widgets";
import type { Settings } from "../wiring/records";
import { appDataDir, inDesktop, openDataDir, pickProgram } from "../wiring/settingsAccess";
import { Card } from "./controls";

type EditorKey = keyof Settings["editors"];
export type SettingsChange = (change: (settings: Settings) => Settings) => void;

function useDataFolder(desktop: boolean): string {
  const [folder, setFolder] = useState(desktop ? "读取中…" : "桌面版可见");
  useEffect(() => {
    if (!desktop) return;
    let shown = true;
    appDataDir().then(
      (path) => shown && setFolder(path),
      () => {},
    );
    return () => {
      shown = false;
    };
  }, [desktop]);
  return folder;
}

function EditorRow(props: { label: string; editorKey: EditorKey; settings: Settings; desktop: boolean; onChange: SettingsChange }) {
  const { label, editorKey, settings, desktop, onChange } = props;
  const path = settings.editors[editorKey];
  const setPath = (next: string) => onChange((s) => ({ ...s, editors: { ...s.editors, [editorKey]: next } }));
  const choose = () =>
    pickProgram().then(
      (chosen) => chosen !== null && setPath(chosen),
      (error: unknown) => showToast("error", errorMessageOf(error, "选择程序失败：未知错误")),
    );
  return (
    <div className="settings-row settings-editor-row">
      <span className="settings-field__label">{label}</span>
      <span className="settings-path">{path || "未配置（自动找默认位置）"}</span>
      <button type="button" className="settings-button" disabled={!desktop} onClick={() => void choose()}>
        选择程序
      </button>
      <button type="button" className="settings-button" disabled={!desktop || path === ""} onClick={() => setPath("")}>
        清除
      </button>
    </div>
  );
}

export function GeneralTab({ settings, onChange }: { settings: Settings; onChange: SettingsChange }) {
  const desktop = inDesktop();
  const folder = useDataFolder(desktop);
  const openFolder = () =>
    openDataDir().catch((error: unknown) => showToast("error", `打开数据目录失败: ${errorMessageOf(error, "未知错误")}`));
  return (
    <>
      <Card title="本地数据">
        <div className="settings-row">
          <span className="settings-path">{folder}</span>
          <button type="button" className="settings-button" disabled={!desktop} onClick={() => void openFolder()}>
            打开目录
          </button>
        </div>
        <p className="settings-hint">
          画布、媒体素材与大文本脚本都保存在本机这个目录；删除项目只删该项目自己的目录，互不影响。
          图片 / 音频 / 视频请在素材库抽屉手动删除。
        </p>
      </Card>
      <Card title="外部剪辑软件">
        <EditorRow label="达芬奇" editorKey="resolveExe" settings={settings} desktop={desktop} onChange={onChange} />
        <EditorRow label="剪映" editorKey="jianyingExe" settings={settings} desktop={desktop} onChange={onChange} />
        <p className="settings-hint">
          配置了程序就只在这里找：达芬奇选 Resolve.exe（它的脚本解释器 fuscript.exe 需在同一目录），剪映选
          JianyingPro.exe。清除后回到自动查找默认安装位置。
        </p>
      </Card>
    </>
  );
}
