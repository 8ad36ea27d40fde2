import { useReactFlow, useViewportStore } from "@xyflow/react";

export const FIT_ALL_OPTIONS = { padding: 0.3, duration: 300 } as const;

/** The zoom in whole percent; a click fits every node into view. */
export function ZoomPercentButton() {
  // Only the percent redraws the button, not every pan.
  const percent = useViewportStore((state) => Math.round(state.transform[2] * 100));
  const flow = useReactFlow();
  return (
    <button type="button" className="canvas-zoom-button" aria-label="缩放选项" title="缩放选项" onClick={() => void flow.fitView(FIT_ALL_OPTIONS)}>
      {percent}%
    </button>
  );
}
