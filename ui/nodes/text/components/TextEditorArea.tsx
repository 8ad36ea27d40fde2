// The text area a text node edits in: it opens with the caret where the user double-clicked, tells
// the text typed as it goes, and commits on Escape, Ctrl+Enter, leaving it, or when the node stops
// being drawn.

import { useLayoutEffect, useRef, type CSSProperties } from "react";
import { areaOffset } from "@/kit";
import { useDraftArea } from "@/widgets";

export interface TextEditorAreaProps {
  initial: string;
  caret: number | null;
  style: CSSProperties;
  onDraft: (text: string) => void;
  onClose: (text: string) => void;
}

export function TextEditorArea({ initial, caret, style, onDraft, onClose }: TextEditorAreaProps) {
  const ref = useRef<HTMLTextAreaElement>(null);
  const draftArea = useDraftArea(initial, onClose, onDraft);

  useLayoutEffect(() => {
    const area = ref.current;
    if (!area) return;
    area.focus();
    // The caret counts the text's own units; the area holds a line end of two as one.
    const at = areaOffset(initial, caret === null ? initial.length : Math.min(initial.length, Math.max(0, caret)));
    area.setSelectionRange(at, at);
  }, []); // eslint-disable-line react-hooks/exhaustive-deps -- placed once, when the editor opens

  return <textarea ref={ref} className="text-node__editor nodrag nopan nowheel" placeholder="输入内容..." style={style} {...draftArea} />;
}
