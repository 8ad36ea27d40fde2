// The canvas tab: display switches (read when a canvas is next entered), how upstream references
// show, and restoring the agent panel's and the left bar's defaults.

import { useState } from "react";
import { ConfirmDialog, showToast, Switch } from "@/widgets";
import {
  DEFAULT_AGENT_PANEL_DOCK_WIDTH,
  DEFAULT_AGENT_PANEL_SIZE,
  normalizeSidebarLayout,
  type CanvasSettings,
  type Settings,
  type UpstreamDisplay,
} from "../wiring/records";
import { writeUpstreamDisplay } from "../wiring/settingsAccess";
import { Card, Segmented } from "./controls";
import type { SettingsChange } from "./GeneralTab";

type SwitchKey = "showMinimap" | "hideEdges" | "snapEnabled" | "showAgentPanel" | "showSelectionUi";

const SWITCHES: readonly { key: SwitchKey; label: string; hint?: string }[] = [
  { key: "showMinimap", label: "缩略图（MiniMap）", hint: "右下角小地图，点击可居中画布" },
  { key: "hideEdges", label: "隐藏节点连线" },
  { key: "snapEnabled", label: "拖拽吸附网格" },
  { key: "showAgentPanel", label: "显示 AI 面板" },
  { key: "showSelectionUi", label: "选中辅助 UI", hint: "选中框与节点工具条" },
];

const DISPLAYS: readonly { value: UpstreamDisplay; label: string }[] = [
  { value: "chip", label: "文字" },
  { value: "thumb", label: "缩略图" },
];

interface Reset {
  title: string;
  message: string;
  apply: (canvas: CanvasSettings) => CanvasSettings;
}

const RESETS = {
  agentPanel: {
    title: "恢复 AI 面板默认？",
    message: "AI 面板的尺寸、位置与停靠宽度将回到默认值。此操作只影响显示偏好，不会动画布内容。",
    // The panel's mode stays as chosen.
    apply: (canvas) => ({
      ...canvas,
      agentPanelSize: { ...DEFAULT_AGENT_PANEL_SIZE },
      agentPanelPosition: null,
      agentPanelDockWidth: DEFAULT_AGENT_PANEL_DOCK_WIDTH,
    }),
  },
  sidebar: {
    title: "恢复左栏默认排布？",
    message: "左栏按钮将回到内置顺序。此操作只影响显示偏好，不会动画布内容。",
    apply: (canvas) => ({ ...canvas, sidebarLayout: normalizeSidebarLayout() }),
  },
} satisfies Record<string, Reset>;

interface CanvasTabProps {
  settings: Settings;
  onChange: SettingsChange;
  /** The settings were written elsewhere; read them again. */
  onReread: () => void;
}

export function CanvasTab({ settings, onChange, onReread }: CanvasTabProps) {
  const [asking, setAsking] = useState<Reset | null>(null);
  const changeCanvas = (change: (canvas: CanvasSettings) => CanvasSettings) =>
    onChange((s) => ({ ...s, canvas: change(s.canvas) }));
  const setDisplay = (value: UpstreamDisplay) => {
    writeUpstreamDisplay(value);
    onReread();
  };
  const confirmReset = () => {
    if (asking) changeCanvas(asking.apply);
    setAsking(null);
    showToast("success", "已恢复默认");
  };
  const { width, height } = DEFAULT_AGENT_PANEL_SIZE;
  return (
    <>
      <Card title="显示">
        {SWITCHES.map(({ key, label, hint }) => (
          <div className="settings-row settings-switch-row" key={key}>
            <div>
              <div className="settings-field__label">{label}</div>
              {hint && <div className="settings-hint">{hint}</div>}
            </div>
            <Switch label={label} on={settings.canvas[key]} onToggle={() => changeCanvas((c) => ({ ...c, [key]: !c[key] }))} />
          </div>
        ))}
        <div className="settings-row settings-switch-row">
          <div>
            <div className="settings-field__label">上游素材显示方式</div>
            <div className="settings-hint">属性面板里参考素材用「@节点名」文字 chip,还是图片缩略图</div>
          </div>
          <Segmented label="上游素材显示方式" value={settings.canvas.upstreamDisplay} choices={DISPLAYS} onChange={setDisplay} />
        </div>
      </Card>
      <Card title="恢复默认">
        <div className="settings-row settings-switch-row">
          <div>
            <div className="settings-field__label">AI 面板的尺寸与位置</div>
            <div className="settings-hint">{`回到 ${width}×${height}、停靠宽 ${DEFAULT_AGENT_PANEL_DOCK_WIDTH} 与默认位置`}</div>
          </div>
          <button type="button" className="settings-button" onClick={() => setAsking(RESETS.agentPanel)}>
            恢复默认
          </button>
        </div>
        <div className="settings-row settings-switch-row">
          <div>
            <div className="settings-field__label">左栏按钮排布</div>
            <div className="settings-hint">回到内置顺序</div>
          </div>
          <button type="button" className="settings-button" onClick={() => setAsking(RESETS.sidebar)}>
            恢复默认
          </button>
        </div>
      </Card>
      <ConfirmDialog
        open={asking !== null}
        title={asking?.title ?? ""}
        message={asking?.message ?? ""}
        confirmText="恢复"
        onConfirm={confirmReset}
        onCancel={() => setAsking(null)}
      />
    </>
  );
}
