// The shortcut help's columns: the canvas view's shortcut table, one row per label, plus the
// gestures that no table entry carries.

import type { CanvasShortcut } from "../../view/shortcutTable";

export const HELP_COLUMNS = ["创作", "布局", "移动画布", "视图", "其他"] as const;
export type HelpColumn = (typeof HELP_COLUMNS)[number];

export type HelpPicture = "touchpad" | "mouse";

export interface HelpRow {
  label: string;
  /** Alternative key combinations, each a list of key caps. */
  combos: string[][];
  /** Words shown after the keys. */
  hint?: string;
  picture?: HelpPicture;
}

export interface HelpColumnRows {
  title: HelpColumn;
  rows: HelpRow[];
}

const FIXED_ROWS: Record<HelpColumn, HelpRow[]> = {
  创作: [{ label: "删除", combos: [["Delete"]] }],
  布局: [],
  移动画布: [
    { label: "适应画布", combos: [], hint: "点缩放%" },
    { label: "拖动画布", combos: [["Space"]], hint: "按住 / 取消框选" },
    { label: "触控板平移", combos: [], picture: "touchpad" },
    { label: "鼠标平移", combos: [], picture: "mouse" },
    { label: "框选", combos: [], hint: "拖动空白处" },
    { label: "部分框选", combos: [["Ctrl"]], hint: "+拖动" },
  ],
  视图: [],
  其他: [
    { label: "播放/暂停", combos: [["Space"]], hint: "轻点 / 媒体选中" },
    { label: "进入预览", combos: [["Alt"]], hint: "点击节点" },
  ],
};

const ARROWS: Record<string, string> = { arrowup: "↑", arrowdown: "↓", arrowleft: "←", arrowright: "→" };

export function keyCaps(combo: CanvasShortcut["combo"]): string[] {
  const caps: string[] = [];
  if (combo.mod) caps.push("Ctrl/⌘");
  if (combo.shift) caps.push("Shift");
  if (combo.alt) caps.push("Alt");
  caps.push(ARROWS[combo.key.toLowerCase()] ?? combo.key.toUpperCase());
  return caps;
}

export function helpColumns(shortcuts: readonly CanvasShortcut[]): HelpColumnRows[] {
  return HELP_COLUMNS.map((title) => {
    const rows: HelpRow[] = [];
    for (const shortcut of shortcuts) {
      if (shortcut.group !== title) continue;
      const row = rows.find((candidate) => candidate.label === shortcut.label);
      if (row) row.combos.push(keyCaps(shortcut.combo));
      else rows.push({ label: shortcut.label, combos: [keyCaps(shortcut.combo)] });
    }
    return { title, rows: [...rows, ...FIXED_ROWS[title]] };
  });
}

/** Joined as the help shows a key combination. */
export function comboText(caps: readonly string[]): string {
  return caps.join("+");
}
