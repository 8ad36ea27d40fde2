import { CANVAS_SHORTCUTS } from "../../view/shortcutTable";
import { helpColumns, keyCaps } from "./helpRows";

describe("helpColumns", () => {
  const columns = helpColumns(CANVAS_SHORTCUTS);
  const labels = (title: string) => columns.find((column) => column.title === title)!.rows.map((row) => row.label);

  it("lists 29 rows in five columns, table entries before the fixed gestures", () => {
    expect(columns.map((column) => column.title)).toEqual(["创作", "布局", "移动画布", "视图", "其他"]);
    expect(columns.flatMap((column) => column.rows)).toHaveLength(29);
    expect(labels("创作")).toEqual(["撤销", "重做", "剪切", "复制", "粘贴", "删除"]);
    expect(labels("移动画布")).toEqual(["适应画布", "拖动画布", "触控板平移", "鼠标平移", "框选", "部分框选"]);
    expect(labels("其他")).toEqual(["AI 显示", "AI 隐藏", "选中提示", "文本对比", "播放/暂停", "进入预览"]);
  });

  it("gives entries with one label one row with both combinations", () => {
    const redo = columns[0]!.rows.find((row) => row.label === "重做")!;
    expect(redo.combos).toEqual([
      ["Ctrl/⌘", "Shift", "Z"],
      ["Ctrl/⌘", "Y"],
    ]);
  });
});

describe("keyCaps", () => {
  it.each([
    [{ key: "ArrowUp", mod: true, shift: true }, ["Ctrl/⌘", "Shift", "↑"]],
    [{ key: "arrowleft", alt: true }, ["Alt", "←"]],
    [{ key: "z", mod: true, shift: false }, ["Ctrl/⌘", "Z"]],
    [{ key: "`" }, ["`"]],
    [{ key: "Enter" }, ["ENTER"]],
  ])("%o is written %o", (combo, caps) => {
    expect(keyCaps(combo)).toEqual(caps);
  });
});
