// The settings screen's "about" tab: version facts, the manual check and install, and the two
// update preferences.

import { useEffect, useState } from "react";
import { getSettings, saveSettings } from "@/persistence";
import { createAboutUpdater, type UpdateState } from "./aboutUpdater";
import { appVersion } from "@/native";
import { Switch } from "@/widgets";
import "./updates.css";


export const FALLBACK_VERSION = "0.0.1";

type UpdatePreference = "autoCheck" | "notify";

const BUSY_LABELS: Partial<Record<UpdateState["kind"], string>> = {
  checking: "检查中…",
  downloading: "下载中…",
  installing: "安装中…",
};

function StatusText({ state, version }: { state: UpdateState; version: string }) {
  switch (state.kind) {
    case "idle":
      return <div className="about-update__status">尚未检查</div>;
    case "checking":
      return <div className="about-update__status">正在检查…</div>;
    case "latest":
      return (
        <div className="about-update__status">
          当前已是最新版本<span className="about-update__sub">{version}</span>
        </div>
      );
    case "available":
      return (
        <div className="about-update__status">
          发现新版本 {state.version}
          <span className="about-update__sub">点左侧按钮下载并安装</span>
        </div>
      );
    case "downloading":
      return (
        <div className="about-update__status">
          {state.percent === null ? "正在下载更新…" : `正在下载更新 ${state.percent}%`}
          <div className="about-update__bar">
            <div className="about-update__fill" style={{ width: `${state.percent ?? 0}%` }} />
          </div>
        </div>
      );
    case "installing":
      return <div className="about-update__status">正在安装，应用即将重启…</div>;
  }
}

function PreferenceSwitch(props: { label: string; hint: string; on: boolean; onToggle: () => void }) {
  return (
    <div className="about-pref">
      <div>
        <div className="about-pref__label">{props.label}</div>
        <div className="about-pref__hint">{props.hint}</div>
      </div>
      <Switch label={props.label} on={props.on} onToggle={props.onToggle} />
    </div>
  );
}

export function AboutPanel() {
  const [version, setVersion] = useState(FALLBACK_VERSION);
  const [state, setState] = useState<UpdateState>({ kind: "idle" });
  const [prefs, setPrefs] = useState(() => getSettings().update);
  const [updater] = useState(() => createAboutUpdater(setState));

  useEffect(() => {
    let shown = true;
    appVersion()
      .then((answer) => shown && setVersion(answer))
      .catch(() => {});
    return () => {
      shown = false;
      updater.close();
    };
  }, [updater]);

  // Takes effect at the next start (automatic check) or the next automatic check (notify).
  const toggle = (key: UpdatePreference) => {
    const settings = getSettings();
    const update = { ...settings.update, [key]: !settings.update[key] };
    saveSettings({ ...settings, update });
    setPrefs(update);
  };

  const busy = BUSY_LABELS[state.kind];
  return (
    <div className="about-panel">
      <section className="about-card about-product">
        <img className="about-product__icon" src="/app-icon.png" alt="" />
        <div>
          <div className="about-product__name">Parvel 2</div>
          <div className="about-product__tagline">分镜工作台</div>
        </div>
      </section>
      <section className="about-card">
        <dl className="about-rows">
          <dt>应用版本</dt>
          <dd>{version}</dd>
          <dt>构建时间</dt>
          <dd>{__PARVEL_BUILD_TIME__}</dd>
          <dt>开发者</dt>
          <dd>Parvel 2 Team</dd>
        </dl>
      </section>
      <section className="about-card about-update">
        <div className="about-card__title">检查更新</div>
        <div className="about-card__line">我们会定期发布新版本，带来更好的功能和体验。</div>
        <div className="about-update__row">
          {state.kind === "available" ? (
            <button type="button" className="about-button about-button--primary" onClick={() => void updater.install()}>
              下载并安装
            </button>
          ) : (
            <button type="button" className="about-button" disabled={busy !== undefined} onClick={() => void updater.check()}>
              {busy ?? "检查更新"}
            </button>
          )}
          <StatusText state={state} version={version} />
        </div>
      </section>
      <section className="about-card">
        <div className="about-card__title">更新偏好</div>
        <PreferenceSwitch
          label="自动检查更新"
          hint="应用启动时自动检查是否有新版本"
          on={prefs.autoCheck}
          onToggle={() => toggle("autoCheck")}
        />
        <PreferenceSwitch label="更新通知" hint="发现新版本时，通知我" on={prefs.notify} onToggle={() => toggle("notify")} />
      </section>
    </div>
  );
}
