// The text area a text node edits in: it opens with the caret where the user double-clicked, tells
// the text typed as it goes, and commits on Escape, Ctrl+Enter, leaving it, or when the node stops
// being drawn.

import { useRef, type CSSProperties } from "react";
import { useDraftArea } from "@/widgets";
import { useOpeningCaret } from "./useOpeningCaret";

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

  useOpeningCaret(ref, initial, caret);

  return <textarea ref={ref} className="text-node__editor nodrag nopan nowheel" placeholder="输入内容..." style={style} {...draftArea} />;
}
