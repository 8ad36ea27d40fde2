import { useReactFlow, useViewportStore } from "@xyflow/react";

/** Room around the fitted nodes as a share of their own size: they fill 1 / (1 + 0.3) of the pane. */
const FIT_ALL_RATIO = 0.3;

/**
 * The component reads a bare number as whole pixels (0.3 would be no room at all); the same room
 * as a share of the pane on each side.
 */
export const FIT_ALL_OPTIONS = { padding: `${((1 - 1 / (1 + FIT_ALL_RATIO)) / 2) * 100}%`, duration: 300 } as const;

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
