// The page's own title bar (the main window has no system frame): icon and name, the canvas
// view's centre area, and the window controls. The bar, its centre and its spacer move the window
// when dragged; a double click on them toggles maximise.

import { useEffect, useState, type MouseEvent, type ReactNode, type Ref } from "react";
import {
  isWindowMaximized,
  minimizeWindow,
  onWindowResized,
  startDraggingWindow,
  toggleMaximizeWindow,
} from "@/native";

const APP_NAME = "Parvel 2";

export interface TitleBarProps {
  /** The current workflow's name in the canvas view, else nothing. */
  workflowName?: string;
  /** Receives the centre area's element while it is shown. */
  centreRef?: Ref<HTMLDivElement>;
  showCentre: boolean;
  badge?: ReactNode;
  onClose: () => void;
}

/** Only presses on the region itself move the window, never those on its buttons. */
function dragRegionHandlers() {
  return {
    onMouseDown(event: MouseEvent<HTMLElement>) {
      if (event.button !== 0 || event.target !== event.currentTarget || event.detail > 1) return;
      void startDraggingWindow().catch(() => {});
    },
    onDoubleClick(event: MouseEvent<HTMLElement>) {
      if (event.target !== event.currentTarget) return;
      void toggleMaximizeWindow().catch(() => {});
    },
  };
}

function useMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    let current = true;
    const read = () =>
      void isWindowMaximized().then(
        (value) => current && setMaximized(value),
        () => {},
      );
    read();
    const unlisten = onWindowResized(read);
    return () => {
      current = false;
      unlisten();
    };
  }, []);
  return maximized;
}

export function TitleBar({ workflowName, centreRef, showCentre, badge, onClose }: TitleBarProps) {
  const maximized = useMaximized();
  const drag = dragRegionHandlers();
  const maximizeLabel = maximized ? "还原" : "最大化";
  return (
    <div className="title-bar" data-drag-region="" {...drag}>
      <div className="title-bar__brand">
        <img className="title-bar__icon" src="/app-icon.png" alt="" width={18} height={18} />
        <span className="title-bar__name">{workflowName ?? APP_NAME}</span>
      </div>
      {showCentre && <div className="title-bar__centre" data-drag-region="" ref={centreRef} {...drag} />}
      <div className="title-bar__spacer" data-drag-region="" {...drag} />
      {badge}
      <div className="title-bar__controls">
        <button type="button" className="title-bar__control" title="最小化" aria-label="最小化" onClick={() => void minimizeWindow().catch(() => {})}>
          <svg viewBox="0 0 12 12" aria-hidden="true">
            <path d="M2 6h8" />
          </svg>
        </button>
        <button
          type="button"
          className="title-bar__control"
          title={maximizeLabel}
          aria-label={maximizeLabel}
          onClick={() => void toggleMaximizeWindow().catch(() => {})}
        >
          <svg viewBox="0 0 12 12" aria-hidden="true">
            {maximized ? <path d="M3.5 4.5h4v4h-4zM4.5 4.5v-1h4v4h-1" /> : <path d="M2.5 2.5h7v7h-7z" />}
          </svg>
        </button>
        <button type="button" className="title-bar__control title-bar__control--close" title="关闭" aria-label="关闭" onClick={onClose}>
          <svg viewBox="0 0 12 12" aria-hidden="true">
            <path d="M2.5 2.5l7 7M9.5 2.5l-7 7" />
          </svg>
        </button>
      </div>
    </div>
  );
}
