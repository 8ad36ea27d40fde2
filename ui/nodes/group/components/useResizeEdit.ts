// One resize gesture is one undo step: the edit opens when the gesture starts and is recorded when it
// ends (nothing when the size came back to where it began); a node that goes away mid-gesture ends it.

import { useCallback, useEffect, useRef } from "react";
import { beginCompoundEdit, canvasStore, type CompoundEdit } from "@/canvas";

export interface ResizeEdit {
  onResizeStart(): void;
  onResizeEnd(): void;
}

export function useResizeEdit(): ResizeEdit {
  const edit = useRef<CompoundEdit | null>(null);
  const finish = useCallback(() => {
    const open = edit.current;
    edit.current = null;
    open?.commit();
  }, []);
  useEffect(() => finish, [finish]);
  const onResizeStart = useCallback(() => {
    finish();
    edit.current = beginCompoundEdit(canvasStore);
  }, [finish]);
  return { onResizeStart, onResizeEnd: finish };
}
