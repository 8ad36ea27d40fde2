/**
 * What a load had to change of a stored document before the page could show it. Each kind is
 * counted; the user is told of every kind that occurred, in one message.
 */

export type LoadRepairKind =
  | "documentUnreadable"
  | "nodeListMissing"
  | "nodeListUnreadable"
  | "edgeListMissing"
  | "edgeListUnreadable"
  | "nodesDropped"
  | "nodesRenamed"
  | "nodeDataCleared"
  | "nodesMoved"
  | "positionsOutOfRange"
  | "labelsReplaced"
  | "sizesReset"
  | "groupsResized"
  | "groupsGrown"
  | "fontSizesReset"
  | "textKindsReset"
  | "hiddenNodesAdopted"
  | "stylesTrimmed"
  | "nodesUngrouped"
  | "edgesDropped"
  | "edgesRenamed";

export type LoadRepairs = Partial<Record<LoadRepairKind, number>>;

export function countRepair(repairs: LoadRepairs | undefined, kind: LoadRepairKind): void {
  if (repairs) repairs[kind] = (repairs[kind] ?? 0) + 1;
}

export function hasRepairs(repairs: LoadRepairs): boolean {
  return Object.values(repairs).some((count) => count > 0);
}

/** In the order the message names them. */
const REPAIR_TEXTS: readonly [LoadRepairKind, (count: number) => string][] = [
  ["documentUnreadable", () => "画布数据无法识别，已按空画布打开"],
  ["nodeListMissing", () => "缺少节点列表"],
  ["nodeListUnreadable", () => "节点列表无法识别，已按空列表打开"],
  ["edgeListMissing", () => "缺少连线列表"],
  ["edgeListUnreadable", () => "连线列表无法识别，已按空列表打开"],
  ["nodesDropped", (n) => `丢弃 ${n} 个无效节点`],
  ["nodesRenamed", (n) => `${n} 个节点的 id 缺失或重复，已换新 id`],
  ["nodeDataCleared", (n) => `${n} 个节点的数据无法识别，已清空`],
  ["nodesMoved", (n) => `${n} 个节点的位置无法识别，已移到原点`],
  ["positionsOutOfRange", (n) => `${n} 个节点的位置超出画布范围，已移到原点`],
  ["labelsReplaced", (n) => `${n} 个节点的标题无法识别，已换成默认标题`],
  ["sizesReset", (n) => `${n} 个节点的尺寸无效，已恢复默认尺寸`],
  ["groupsResized", (n) => `${n} 个分组的尺寸无效，已按其中的节点重新计算`],
  ["groupsGrown", (n) => `${n} 个分组容不下其中的节点，已放大到能容下`],
  ["fontSizesReset", (n) => `${n} 个节点的字号无效，已恢复默认字号`],
  ["textKindsReset", (n) => `${n} 个文本节点的类别无法识别，已改为普通文本`],
  ["hiddenNodesAdopted", (n) => `${n} 个节点以本程序不认识的方式隐藏，已改为本程序的隐藏，框选后可点「显示」`],
  ["stylesTrimmed", (n) => `${n} 个节点的样式含本程序不用的内容（可能让节点无法显示），已去掉`],
  ["nodesUngrouped", (n) => `${n} 个节点所属的分组不存在，已移出分组`],
  ["edgesDropped", (n) => `丢弃 ${n} 条无效连线`],
  ["edgesRenamed", (n) => `${n} 条连线的 id 缺失或重复，已换新 id`],
];

/**
 * "已修复画布文件：" and what was repaired, e.g. "已修复画布文件：丢弃 1 条无效连线"; with the project's
 * name, "已修复项目「名」的画布文件：…".
 */
export function loadRepairsMessage(repairs: LoadRepairs, projectName?: string): string {
  const parts = REPAIR_TEXTS.flatMap(([kind, text]) => {
    const count = repairs[kind] ?? 0;
    return count > 0 ? [text(count)] : [];
  });
  const whose = projectName === undefined ? "" : `项目「${projectName}」的`;
  return `已修复${whose}画布文件：${parts.join("；")}`;
}
