// A node's title, edited in place on a double click. Whatever the field holds when it closes is the
// title, an empty one too; Escape leaves it unchanged. A field still open when the node stops being
// drawn (hidden, or outside the drawn area) is committed. While it is open the node's label is the
// user's: other writers (the agent) leave it alone.

import { useEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { beginDraftEdit, canvasStore, type DraftEdit } from "@/canvas";

export interface TitleEditorProps {
  /** The node whose label this is. */
  nodeId: string;
  label: string;
  placeholder: string;
  onCommit: (label: string) => void;
  className?: string;
  /** Told when the field opens and closes (a media node holds still while its title is edited). */
  onEditingChange?: (editing: boolean) => void;
}

export function TitleEditor({ nodeId, label, placeholder, onCommit, className = "node-title", onEditingChange }: TitleEditorProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const latest = useRef({ draft, onCommit });
  latest.current = { draft, onCommit };
  const held = useRef<DraftEdit | null>(null);
  const editing = draft !== null;
  useEffect(() => onEditingChange?.(editing), [editing, onEditingChange]);

  /** Lets the label go and answers the text to commit, if any. */
  const letGo = () => {
    held.current?.release();
    held.current = null;
    const text = latest.current.draft;
    latest.current.draft = null;
    return text;
  };
  const close = (save: boolean) => {
    const text = letGo();
    if (save && text !== null) latest.current.onCommit(text);
    setDraft(null);
  };
  useEffect(
    () => () => {
      const text = letGo();
      if (text !== null) latest.current.onCommit(text);
    },
    [],
  );

  const onDoubleClick = (event: MouseEvent) => {
    if (event.altKey) return;
    event.stopPropagation();
    held.current?.release();
    held.current = beginDraftEdit(canvasStore, nodeId, ["label"]);
    setDraft(label);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") close(true);
    else if (event.key === "Escape") {
      event.stopPropagation();
      close(false);
    }
  };

  if (draft === null) {
    return (
      <span className={`${className}${label ? "" : ` ${className}--empty`}`} onDoubleClick={onDoubleClick}>
        {label || placeholder}
      </span>
    );
  }
  return (
    <input
      className={`${className}-input nodrag nopan nowheel`}
      aria-label="标题"
      placeholder="输入标题"
      value={draft}
      autoFocus
      onFocus={(event) => event.currentTarget.select()}
      onChange={(event) => setDraft(event.target.value)}
      onBlur={() => close(true)}
      onKeyDown={onKeyDown}
    />
  );
}
