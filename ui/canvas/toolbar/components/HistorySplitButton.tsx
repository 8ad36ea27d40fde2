// The undo or redo item: the step itself, and an arrow that opens the history dropdown.

import { ToolIcon } from "@/widgets";
import { useCanvasStore } from "../../components/useCanvasStore";
import { canvasStore, selectCanRedo, selectCanUndo } from "../../store/canvasStore";
import { currentCanvasView } from "../../view/viewApi";
import { ToolbarButton } from "./ToolbarButton";

const DIRECTIONS = {
  undo: { label: "撤销", title: "撤销 (Ctrl/Cmd+Z)", available: selectCanUndo },
  redo: { label: "重做", title: "重做 (Ctrl/Cmd+Shift+Z)", available: selectCanRedo },
} as const;

export function saveCanvasNow(): void {
  void currentCanvasView()?.flushSave();
}

export interface HistorySplitButtonProps {
  direction: keyof typeof DIRECTIONS;
  /** The arrow was pressed; it answers the arrow's element as the dropdown's anchor. */
  onToggleHistory(anchor: HTMLElement): void;
  historyOpenHere: boolean;
}

export function HistorySplitButton({ direction, onToggleHistory, historyOpenHere }: HistorySplitButtonProps) {
  const { label, title, available } = DIRECTIONS[direction];
  const enabled = useCanvasStore(available);
  const step = () => {
    canvasStore.getState()[direction]();
    saveCanvasNow();
  };
  return (
    <div className="canvas-tool-split">
      <ToolbarButton icon={direction} label={label} title={title} disabled={!enabled} onClick={step} />
      <button
        type="button"
        className="canvas-tool-chevron"
        aria-label="查看历史"
        aria-expanded={historyOpenHere}
        title={title}
        disabled={!enabled}
        onClick={(event) => onToggleHistory(event.currentTarget)}
      >
        <ToolIcon name="chevron" size={12} />
      </button>
    </div>
  );
}
