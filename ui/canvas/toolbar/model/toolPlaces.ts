// The canvas's own tools drawn over its edges, for what the page places on the canvas to keep off.
export const CANVAS_TOOLS = {
  /** The left rail over the canvas's left edge. */
  rail: ".canvas-left-toolbar",
  /** The tools in the canvas's bottom-right corner: the controls, and the minimap over them while shown. */
  corner: ".canvas-controls, .canvas-minimap",
} as const;
