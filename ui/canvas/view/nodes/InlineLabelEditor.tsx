// A node's label, edited in place on a double click. The draft is committed when the editor goes
// away while open, as happens when the node is hidden or scrolled out of the rendered area.

import { useEffect, useRef, useState, type KeyboardEvent } from "react";

export interface InlineLabelEditorProps {
  label: string;
  onCommit: (label: string) => void;
}

export function InlineLabelEditor({ label, onCommit }: InlineLabelEditorProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const latest = useRef({ draft, label, onCommit });
  latest.current = { draft, label, onCommit };

  /** Saves an open draft that says something new; the editor counts as closed afterwards. */
  const saveDraft = () => {
    const { draft: text, label: current, onCommit: save } = latest.current;
    latest.current.draft = null;
    if (text !== null && text.trim() !== "" && text.trim() !== current) save(text.trim());
  };
  const commit = () => {
    saveDraft();
    setDraft(null);
  };

  useEffect(() => saveDraft, []);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") commit();
    else if (event.key === "Escape") {
      event.stopPropagation();
      latest.current.draft = null;
      setDraft(null);
    }
  };

  if (draft === null) {
    return (
      <span className="canvas-node__label" onDoubleClick={() => setDraft(label)}>
        {label}
      </span>
    );
  }
  return (
    <input
      className="canvas-node__label-input nodrag nopan"
      aria-label="节点名称"
      value={draft}
      autoFocus
      onChange={(event) => setDraft(event.target.value)}
      onBlur={commit}
      onKeyDown={onKeyDown}
    />
  );
}
