// Stands in for the settings screen until it exists: its "about" tab over the current view.

import { useEffect } from "react";
import { pushEscapeHandler } from "@/widgets";
import { AboutPanel } from "./AboutPanel";

export function AboutScreen({ onClose }: { onClose: () => void }) {
  useEffect(() => pushEscapeHandler(() => onClose()), [onClose]);
  return (
    <div className="about-screen">
      <header className="about-screen__header">
        <div>
          <div className="about-screen__title">关于</div>
          <div className="about-screen__line">查看应用信息、版本和更新选项。</div>
        </div>
        <button type="button" className="about-screen__close" aria-label="关闭" title="关闭" onClick={onClose}>
          ×
        </button>
      </header>
      <AboutPanel />
    </div>
  );
}
