// The prompt in a full-window plain text area, at the reading size of the full-window text views.

import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from "react";
import { createPortal } from "react-dom";
import { useReadingControls } from "../../../preview/components/useReadingControls";
import { useReadingView } from "../../../preview/components/useReadingView";
import { useReadingPrefs } from "../../../preview";
import "../../../preview/components/reading.css";

export interface FullscreenPromptEditorProps {
  initialText: string;
  /** Told the text as it is typed. */
  onDraft: (text: string) => void;
  /** Called once, with the text to keep. */
  onClose: (text: string) => void;
}

export function FullscreenPromptEditor({ initialText, onDraft, onClose }: FullscreenPromptEditorProps) {
  const { fontSize } = useReadingPrefs();
  const [text, setText] = useState(initialText);
  const textRef = useRef(text);
  textRef.current = text;
  const viewRef = useRef<HTMLDivElement>(null);
  const areaRef = useRef<HTMLTextAreaElement>(null);
  const closed = useRef(false);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;
  const close = useCallback(() => {
    if (closed.current) return;
    closed.current = true;
    onCloseRef.current(textRef.current);
  }, []);
  // Going away open (its node deleted or hidden meanwhile) keeps a changed text too.
  useEffect(
    () => () => {
      if (textRef.current !== initialText) close();
    },
    [], // eslint-disable-line react-hooks/exhaustive-deps -- the text it opened with
  );

  useReadingView(close);
  // Editing throughout: the keys stay the text area's, Ctrl+wheel sizes the text.
  useReadingControls(viewRef, true);

  useEffect(() => {
    const area = areaRef.current;
    if (!area) return;
    area.focus();
    area.setSelectionRange(area.value.length, area.value.length);
  }, []);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Enter" || !event.ctrlKey) return;
    event.preventDefault();
    close();
  };

  return createPortal(
    <div ref={viewRef} className="reading-view prompt-fullscreen" role="dialog" aria-label="全屏编辑提示词">
      <textarea
        ref={areaRef}
        className="reading-body reading-body__editor"
        aria-label="全屏编辑提示词"
        spellCheck={false}
        style={{ fontSize }}
        value={text}
        onChange={(event) => {
          setText(event.target.value);
          onDraft(event.target.value);
        }}
        onKeyDown={onKeyDown}
      />
      <div className="reading-view__hint">{`Esc 保存并关闭 · Ctrl+Enter 保存并关闭 · Ctrl+滚轮 调整字号(${fontSize}px)`}</div>
    </div>,
    document.body,
  );
}
