/** Swatches offered for text and background colours, in display order. */
export interface ColorSwatch {
  label: string;
  value: string;
}

export const TEXT_COLOR_PALETTE: readonly ColorSwatch[] = [
  { label: "黑", value: "#000000" },
  { label: "白", value: "#ffffff" },
  { label: "红", value: "#ef4444" },
  { label: "橙", value: "#f97316" },
  { label: "黄", value: "#eab308" },
  { label: "绿", value: "#22c55e" },
  { label: "蓝", value: "#3b82f6" },
  { label: "紫", value: "#a855f7" },
];

/** The extra swatch that removes the colour. */
export const DEFAULT_COLOR_SWATCH_LABEL = "默认";
