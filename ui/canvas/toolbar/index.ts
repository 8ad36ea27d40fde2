// The left toolbar, the canvas controls, the minimap and the shortcut help. (Placeholder surface: the
// toolbar module fills it.)

import { createElement } from "react";

export interface LeftToolbarProps {
  onBackToHome: () => void;
  onOpenModelSettings: () => void;
}

/** Until the toolbar exists, only its way back home. */
export function LeftToolbar({ onBackToHome }: LeftToolbarProps) {
  return createElement(
    "nav",
    { style: { padding: "10px 8px" } },
    createElement("button", { type: "button", title: "返回首页", "aria-label": "返回首页", onClick: onBackToHome }, "⌂"),
  );
}

/** Bottom-right controls; drawn inside the canvas component. */
export function CanvasControls(): null {
  return null;
}

/** Drawn inside the canvas component while the minimap setting is on. */
export function CanvasMinimap(): null {
  return null;
}
