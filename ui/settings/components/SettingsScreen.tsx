// The settings screen over the home or canvas view: a header with the way back, the five tabs and
// the chosen tab's page. Closing drops unsaved AI edits without asking; every other tab has
// already written its changes.

import { useEffect, useState } from "react";
import { pushEscapeHandler } from "@/widgets";
import { ModelsTab } from "../models";
import { readSettings, writeSettingsChange } from "../wiring/settingsAccess";
import { AiTab } from "./ai/AiTab";
import { useAiEditor } from "./ai/useAiEditor";
import { CanvasTab } from "./CanvasTab";
import { GeneralTab, type SettingsChange } from "./GeneralTab";
import { settingsSlots } from "./slots";
import { useModelsScreenState } from "../models";
import "./settings.css";

export type SettingsTabId = "general" | "canvas" | "models" | "ai" | "about";

const TABS: readonly { id: SettingsTabId; label: string; subtitle?: string }[] = [
  { id: "general", label: "通用", subtitle: "本地数据位置与外部剪辑软件。" },
  {
    id: "canvas",
    label: "画布",
    subtitle: "与画布右下角浮动按钮同源，改动即时落盘；开关在重新进入项目后生效， 显示方式即时生效。",
  },
  { id: "models", label: "自定义模型" },
  { id: "ai", label: "AI 配置" },
  { id: "about", label: "关于" },
];

export interface SettingsScreenProps {
  tab?: SettingsTabId;
  onClose: () => void;
}

export function SettingsScreen({ tab = "general", onClose }: SettingsScreenProps) {
  const [active, setActive] = useState<SettingsTabId>(tab);
  const [settings, setSettings] = useState(readSettings);
  const ai = useAiEditor();
  const models = useModelsScreenState();

  useEffect(() => pushEscapeHandler(() => onClose()), [onClose]);

  const change: SettingsChange = (apply) => setSettings(writeSettingsChange(apply));
  const choose = (next: SettingsTabId) => {
    if (next !== "models") models.forgetJustAdded();
    setActive(next);
  };
  const About = settingsSlots.AboutPanel;
  const shown = TABS.find((t) => t.id === active)!;

  return (
    <div className="settings-screen" role="dialog" aria-label="设置">
      <header className="settings-screen__header">
        <button type="button" className="settings-screen__back" aria-label="返回" title="返回" onClick={onClose}>
          ← 返回
        </button>
        <h2 className="settings-screen__title">设置</h2>
      </header>
      <nav className="settings-tabs" role="tablist">
        {TABS.map((t) => (
          <button
            type="button"
            role="tab"
            key={t.id}
            data-tab={t.id}
            aria-selected={t.id === active}
            className={t.id === active ? "settings-tab settings-tab--active" : "settings-tab"}
            onClick={() => choose(t.id)}
          >
            {t.label}
          </button>
        ))}
      </nav>
      <div className="settings-page" role="tabpanel" data-tab={active}>
        {shown.subtitle && <p className="settings-page__subtitle">{shown.subtitle}</p>}
        {active === "general" && <GeneralTab settings={settings} onChange={change} />}
        {active === "canvas" && <CanvasTab settings={settings} onChange={change} onReread={() => setSettings(readSettings())} />}
        {active === "models" && <ModelsTab state={models} />}
        {active === "ai" && <AiTab editor={ai} />}
        {active === "about" && About && <About />}
      </div>
    </div>
  );
}
