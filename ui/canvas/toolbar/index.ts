// The left toolbar, the canvas controls, the minimap and the shortcut help. (Placeholder surface: the
// toolbar module fills it.)

export interface LeftToolbarProps {
  onBackToHome: () => void;
  onOpenModelSettings: () => void;
}

export function LeftToolbar(_props: LeftToolbarProps): null {
  return null;
}

/** Bottom-right controls; drawn inside the canvas component. */
export function CanvasControls(): null {
  return null;
}

/** Drawn inside the canvas component while the minimap setting is on. */
export function CanvasMinimap(): null {
  return null;
}
