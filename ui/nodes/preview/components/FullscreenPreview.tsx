// One text node's text over the whole window below the title bar, at reading size; V switches to a
// paper-coloured reading page; a double click edits.

import { useCallback, useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import type { MediaRef } from "@/canvas";
import type { TextEditSession } from "../../text/wiring/textCommit";
import { isEditableTarget, useStillMounted } from "@/widgets";
import { useReadingPrefs } from "../wiring/readingPrefs";
import { ReadingBody } from "./ReadingBody";
import { useReadingControls } from "./useReadingControls";
import { useReadingView } from "./useReadingView";
import "./reading.css";

export interface FullscreenPreviewProps {
  content: string;
  script: MediaRef | null;
  path: string | null;
  /** The whole text for editing, or null (refused or unreadable, after its toast). */
  load: () => Promise<string | null>;
  /** Opens the editing session of the text the editor opens with. */
  edit: (opened: string) => TextEditSession;
  onClose: () => void;
  startInReadingMode: boolean;
}

export function FullscreenPreview({ content, script, path, load, edit, onClose, startInReadingMode }: FullscreenPreviewProps) {
  const { fontSize, align } = useReadingPrefs();
  const [reading, setReading] = useState(startInReadingMode);
  const [editing, setEditing] = useState<{ text: string; session: TextEditSession } | null>(null);
  const [loading, setLoading] = useState(false);
  const viewRef = useRef<HTMLDivElement>(null);
  const stillShown = useStillMounted();
  const editingNow = editing !== null;

  useReadingView(
    useCallback(() => {
      // Escape inside the editor saves it (the editor handles that key itself).
      if (!editingNow) onClose();
    }, [editingNow, onClose]),
  );
  useReadingControls(viewRef, editingNow);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key.toLowerCase() !== "v" || editingNow || event.ctrlKey || event.metaKey || event.altKey) return;
      if (isEditableTarget(event.target)) return;
      setReading((on) => !on);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [editingNow]);

  const startEditing = async () => {
    if (reading || editingNow || loading) return;
    if (!script) {
      setEditing({ text: content, session: edit(content) });
      return;
    }
    setLoading(true);
    const text = await load();
    setLoading(false);
    // A session holds the node's text until its editor closes: none opens for a preview closed meanwhile.
    if (text !== null && stillShown()) setEditing({ text, session: edit(text) });
  };

  const hint = editingNow ? "Ctrl+Enter 保存 · Esc 保存并退出" : reading ? "· V 退出 · Esc 关闭" : "· Esc 关闭";

  return createPortal(
    <div ref={viewRef} className={`reading-view${reading ? " is-reading" : ""}`} role="dialog" aria-label="全屏预览" style={{ textAlign: align }}>
      <div className="reading-view__bar">
        <label className="reading-view__switch" title="快捷键V">
          <input type="checkbox" checked={reading} disabled={editingNow} onChange={() => setReading((on) => !on)} />
          阅读模式
        </label>
      </div>
      <ReadingBody
        content={content}
        script={script}
        path={path}
        fontSize={fontSize}
        editing={editing?.text ?? null}
        loading={loading}
        onDraft={editing?.session.draft}
        onEdited={(text) => {
          setEditing(null);
          void editing?.session.close(text);
        }}
        onDoubleClick={() => void startEditing()}
      />
      <div className="reading-view__hint">{hint}</div>
    </div>,
    document.body,
  );
}
