// The canvas view's keyboard shortcuts as data: the view binds each id to its action, and the
// shortcut help draws its rows from the same table.

import type { KeyCombination } from "@/widgets";

export type ShortcutGroup = "创作" | "布局" | "其他" | "视图";

export interface CanvasShortcut {
  id: string;
  group: ShortcutGroup;
  label: string;
  combo: KeyCombination;
  /** Leaves the browser's own action for the key alone. */
  allowDefault: boolean;
}

export const CANVAS_SHORTCUTS: readonly CanvasShortcut[] = [
  { id: "undo", group: "创作", label: "撤销", combo: { key: "z", mod: true, shift: false }, allowDefault: true },
  { id: "redo-shift-z", group: "创作", label: "重做", combo: { key: "z", mod: true, shift: true }, allowDefault: true },
  { id: "redo-y", group: "创作", label: "重做", combo: { key: "y", mod: true }, allowDefault: true },
  { id: "cut", group: "创作", label: "剪切", combo: { key: "x", mod: true }, allowDefault: true },
  { id: "copy", group: "创作", label: "复制", combo: { key: "c", mod: true }, allowDefault: true },
  { id: "paste", group: "创作", label: "粘贴", combo: { key: "v", mod: true }, allowDefault: true },
  { id: "align-top", group: "布局", label: "顶对齐", combo: { key: "ArrowUp", mod: true, shift: true }, allowDefault: true },
  { id: "align-bottom", group: "布局", label: "底对齐", combo: { key: "ArrowDown", mod: true, shift: true }, allowDefault: true },
  { id: "align-left", group: "布局", label: "左对齐", combo: { key: "ArrowLeft", mod: true, shift: true }, allowDefault: true },
  { id: "align-right", group: "布局", label: "右对齐", combo: { key: "ArrowRight", mod: true, shift: true }, allowDefault: true },
  { id: "match-size", group: "布局", label: "统一最小尺寸", combo: { key: "s", mod: true, shift: true }, allowDefault: false },
  { id: "match-size-max", group: "布局", label: "统一最大尺寸", combo: { key: "l", mod: true, shift: true }, allowDefault: false },
  { id: "distribute", group: "布局", label: "等距分布", combo: { key: "h", mod: true, shift: true }, allowDefault: false },
  { id: "toggle-arrangement", group: "布局", label: "切换排列", combo: { key: "q", mod: true }, allowDefault: false },
  { id: "command-panel", group: "其他", label: "AI 显示", combo: { key: "Enter" }, allowDefault: true },
  { id: "command-panel", group: "其他", label: "AI 隐藏", combo: { key: "Escape" }, allowDefault: true },
  { id: "toggle-tick", group: "其他", label: "选中提示", combo: { key: "`" }, allowDefault: true },
  { id: "compare-text", group: "其他", label: "文本对比", combo: { key: "p", mod: true }, allowDefault: false },
  { id: "toggle-edges", group: "视图", label: "隐藏连线", combo: { key: "n", mod: true }, allowDefault: false },
  { id: "toggle-snap", group: "视图", label: "网格吸附", combo: { key: "g", mod: true }, allowDefault: false },
  { id: "toggle-minimap", group: "视图", label: "小地图", combo: { key: "m", mod: true }, allowDefault: false },
];
