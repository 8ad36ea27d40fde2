// One item of the left toolbar by its id.

import { useStore } from "zustand";
import { toggleAssetLibrary, useAssetLibraryOpen } from "../../assets";
import { exportToEditor, useEditorExportBusy } from "../../export";
import { useCanvasStore } from "../../components/useCanvasStore";
import type { CanvasStoreState } from "../../store/canvasStore";
import { canvasViewSettings } from "../../view/wiring/viewSettings";
import { toolbarActions } from "../store/toolbarActions";
import { HistorySplitButton } from "./HistorySplitButton";
import { ToolbarButton } from "./ToolbarButton";

export interface ToolbarItemProps {
  id: string;
  onBackToHome(): void;
  onOpenModelSettings(): void;
  onToggleHistory(direction: "undo" | "redo", anchor: HTMLElement): void;
  /** The item whose arrow holds the open history dropdown. */
  historyOpenAt: string | null;
}

export function ToolbarItem({ id, onBackToHome, onOpenModelSettings, onToggleHistory, historyOpenAt }: ToolbarItemProps) {
  switch (id) {
    case "home":
      return <ToolbarButton icon="home" label="返回首页" onClick={onBackToHome} />;
    case "arrange":
      return <ToolbarButton icon="arrange" label="自定义模型" title="自定义模型(设置 → 自定义模型)" onClick={onOpenModelSettings} />;
    case "media":
      return <MediaItem />;
    case "compare":
      return <CompareItem />;
    case "undo":
    case "redo":
      return (
        <HistorySplitButton
          direction={id}
          onToggleHistory={(anchor) => onToggleHistory(id, anchor)}
          historyOpenHere={historyOpenAt === id}
        />
      );
    case "jianying":
      return <EditorItem editor="jianying" label="打开剪映" idleTitle="打开剪映" busyTitle="正在打开剪映…" />;
    case "davinci":
      return <EditorItem editor="davinci" label="打开达芬奇" idleTitle="打开达芬奇(推荐)" busyTitle="正在打开达芬奇…" />;
    case "agent":
      return <AgentItem />;
    default:
      return null;
  }
}

function MediaItem() {
  const open = useAssetLibraryOpen();
  return <ToolbarButton icon="media" label="资产库" pressed={open} onClick={toggleAssetLibrary} />;
}

/** Exactly two nodes selected, both text: the pair the compare takes. */
export function selectCompareAvailable(state: CanvasStoreState): boolean {
  let selected = 0;
  for (const node of state.nodes) {
    if (!node.selected) continue;
    if (node.type !== "text" || ++selected > 2) return false;
  }
  return selected === 2;
}

function CompareItem() {
  const available = useCanvasStore(selectCompareAvailable);
  const openTextCompare = useStore(toolbarActions, (actions) => actions.openTextCompare);
  return (
    <ToolbarButton
      icon="compare"
      label="对比模式"
      title={available ? "对比两个选中的文本" : "对比模式:需要恰好选中两个文本节点"}
      disabled={!available}
      onClick={openTextCompare}
    />
  );
}

interface EditorItemProps {
  editor: "jianying" | "davinci";
  label: string;
  idleTitle: string;
  busyTitle: string;
}

function EditorItem({ editor, label, idleTitle, busyTitle }: EditorItemProps) {
  const busy = useEditorExportBusy(editor);
  return (
    <ToolbarButton
      icon={editor}
      label={label}
      title={busy ? busyTitle : idleTitle}
      disabled={busy}
      busy={busy}
      onClick={() => void exportToEditor(editor)}
    />
  );
}

function AgentItem() {
  const shown = useStore(canvasViewSettings, (settings) => settings.showAgentPanel);
  const { toggleAgentPanel, agentUpdating } = useStore(toolbarActions);
  return (
    <ToolbarButton
      icon="agent"
      label="AI 面板"
      title={agentUpdating ? "更新中" : "AI 面板"}
      pressed={shown}
      busy={agentUpdating}
      onClick={toggleAgentPanel}
    />
  );
}
