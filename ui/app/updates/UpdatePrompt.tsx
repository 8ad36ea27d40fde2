// The prompt the start-up check opens: the new version, its notes, and the three choices.

import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { isInsideOverlay, pushEscapeHandler } from "@/widgets";
import { installUpdateFromPrompt } from "./installFromPrompt";
import { closeUpdatePrompt, getUpdatePrompt, subscribeUpdatePrompt } from "./promptState";
import { parseReleaseNotes } from "./releaseNotes";
import { ReleaseNotes } from "./ReleaseNotes";
import "./updates.css";

export interface UpdatePromptProps {
  /** Opens the settings screen on its "about" tab. */
  onShowDetails: () => void;
}

export function UpdatePrompt({ onShowDetails }: UpdatePromptProps) {
  const prompt = useSyncExternalStore(subscribeUpdatePrompt, getUpdatePrompt);
  const [installing, setInstalling] = useState(false);
  const installingRef = useRef(installing);
  installingRef.current = installing;

  useEffect(() => {
    if (!prompt.open) return;
    return pushEscapeHandler((event) => {
      if (isInsideOverlay(event.target)) return;
      event.preventDefault();
      // During the install Escape is taken but changes nothing.
      if (!installingRef.current) closeUpdatePrompt();
    });
  }, [prompt.open]);

  if (!prompt.open) return null;
  const blocks = parseReleaseNotes(prompt.notes);

  const install = () => {
    setInstalling(true);
    // The prompt stays open after a failed install.
    void installUpdateFromPrompt().finally(() => setInstalling(false));
  };

  return (
    <div
      className="confirm-dialog__backdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget && !installing) closeUpdatePrompt();
      }}
    >
      <div className="confirm-dialog update-prompt" role="dialog" aria-modal="true">
        <div className="confirm-dialog__title">发现新版本 {prompt.version}</div>
        <div className="confirm-dialog__message">
          {blocks.length > 0 ? (
            <>
              <p className="update-prompt__lead">本次更新内容：</p>
              <ReleaseNotes blocks={blocks} />
            </>
          ) : (
            "可前往「设置 → 关于」下载并安装。"
          )}
        </div>
        <div className="confirm-dialog__actions">
          <button
            type="button"
            disabled={installing}
            onClick={() => {
              closeUpdatePrompt();
              onShowDetails();
            }}
          >
            查看详情
          </button>
          <button type="button" disabled={installing} onClick={closeUpdatePrompt}>
            稍后
          </button>
          <button type="button" className="confirm-dialog__confirm" disabled={installing} onClick={install}>
            {installing ? "正在下载…" : "立即更新"}
          </button>
        </div>
      </div>
    </div>
  );
}
