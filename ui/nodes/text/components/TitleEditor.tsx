// A node's title, edited in place on a double click. Whatever the field holds when it closes is the
// title, an empty one too; Escape leaves it unchanged. A field still open when the node stops being
// drawn (hidden, or outside the drawn area) is committed.

import { useEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";

export interface TitleEditorProps {
  label: string;
  placeholder: string;
  onCommit: (label: string) => void;
  className?: string;
  /** Told when the field opens and closes (a media node holds still while its title is edited). */
  onEditingChange?: (editing: boolean) => void;
}

export function TitleEditor({ label, placeholder, onCommit, className = "node-title", onEditingChange }: TitleEditorProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const latest = useRef({ draft, onCommit });
  latest.current = { draft, onCommit };
  const editing = draft !== null;
  useEffect(() => onEditingChange?.(editing), [editing, onEditingChange]);

  const close = (save: boolean) => {
    const { draft: text, onCommit: commit } = latest.current;
    latest.current.draft = null;
    if (save && text !== null) commit(text);
    setDraft(null);
  };
  useEffect(
    () => () => {
      const { draft: text, onCommit: commit } = latest.current;
      if (text !== null) commit(text);
    },
    [],
  );

  const onDoubleClick = (event: MouseEvent) => {
    if (event.altKey) return;
    event.stopPropagation();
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
