// The text area a text node edits in: it opens with the caret where the user double-clicked and
// commits on Escape, Ctrl+Enter, leaving it, or when the node stops being drawn.

import { useEffect, useLayoutEffect, useRef, type CSSProperties, type KeyboardEvent } from "react";

export interface TextEditorAreaProps {
  initial: string;
  caret: number | null;
  style: CSSProperties;
  onClose: (text: string) => void;
}

export function TextEditorArea({ initial, caret, style, onClose }: TextEditorAreaProps) {
  const ref = useRef<HTMLTextAreaElement>(null);
  const open = useRef(true);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;

  const close = () => {
    if (!open.current || !ref.current) return;
    open.current = false;
    onCloseRef.current(ref.current.value);
  };

  useLayoutEffect(() => {
    const area = ref.current;
    if (!area) return;
    area.focus();
    const at = caret === null ? initial.length : Math.min(initial.length, Math.max(0, caret));
    area.setSelectionRange(at, at);
  }, []); // eslint-disable-line react-hooks/exhaustive-deps -- placed once, when the editor opens

  // Unmounting with the editor open (the node hidden or culled) commits the draft.
  useEffect(() => () => close(), []); // eslint-disable-line react-hooks/exhaustive-deps

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Escape" || (event.key === "Enter" && (event.ctrlKey || event.metaKey))) {
      event.preventDefault();
      event.stopPropagation();
      close();
    }
  };

  return (
    <textarea
      ref={ref}
      className="text-node__editor nodrag nopan nowheel"
      defaultValue={initial}
      placeholder="输入内容..."
      style={style}
      onKeyDown={onKeyDown}
      onBlur={close}
    />
  );
}
