// A node drag is one undo step: the edit opens when the drag starts and is recorded when it stops,
// then the canvas is saved at once. A release the component never reported ends the edit on the
// next turn of the event loop without a step.

import { useCallback, useEffect, useRef } from "react";
import { beginCompoundEdit, type CompoundEdit } from "../store/compoundEdit";
import { canvasStore } from "../store/canvasStore";
import { startPageAutosave } from "../wiring";

export interface NodeDragEdit {
  onNodeDragStart: () => void;
  onNodeDragStop: () => void;
}

export function useNodeDragEdit(onDragEnd: () => void): NodeDragEdit {
  const edit = useRef<CompoundEdit | null>(null);
  const latestOnDragEnd = useRef(onDragEnd);
  latestOnDragEnd.current = onDragEnd;

  useEffect(() => {
    const onPointerUp = () => {
      const open = edit.current;
      if (!open) return;
      setTimeout(() => {
        if (edit.current !== open) return;
        edit.current = null;
        open.cancel();
      }, 0);
    };
    window.addEventListener("pointerup", onPointerUp, true);
    return () => {
      window.removeEventListener("pointerup", onPointerUp, true);
      edit.current?.cancel();
      edit.current = null;
    };
  }, []);

  const onNodeDragStart = useCallback(() => {
    edit.current?.cancel();
    edit.current = beginCompoundEdit(canvasStore);
  }, []);

  const onNodeDragStop = useCallback(() => {
    const open = edit.current;
    edit.current = null;
    if (!open) return;
    open.commit();
    startPageAutosave().flushSave();
    latestOnDragEnd.current();
  }, []);

  return { onNodeDragStart, onNodeDragStop };
}
