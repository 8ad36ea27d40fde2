// The text of a full-window view: the editor, a loading note, a stored file through the large-text
// list, or inline Markdown.

import { useRef, type CSSProperties, type MouseEvent } from "react";
import type { MediaRef } from "@/canvas";
import { useDraftArea } from "@/widgets";
import { LargeTextView } from "../../largeText";
import { useOpeningCaret } from "../../text/components/useOpeningCaret";
import { InlineReadingBody } from "./InlineReadingBody";

export interface ReadingBodyProps {
  content: string;
  script: MediaRef | null;
  path: string | null;
  fontSize: number;
  editing: string | null;
  /** Where the editor opens its caret (the text's end when null). */
  caret?: number | null;
  loading: boolean;
  /** Told the text typed so far while the editor stays open. */
  onDraft?: (text: string) => void;
  onEdited: (text: string) => void;
  onDoubleClick: (event: MouseEvent) => void;
  style?: CSSProperties;
}

/** Marks a body that the arrow keys scroll. */
const READING_BODY = { "data-reading-body": "" };

interface ReadingEditorProps {
  initial: string;
  caret: number | null;
  fontSize: number;
  style?: CSSProperties;
  onDraft?: (text: string) => void;
  onClose: (text: string) => void;
}

function ReadingEditor({ initial, caret, fontSize, style, onDraft, onClose }: ReadingEditorProps) {
  const ref = useRef<HTMLTextAreaElement>(null);
  const draftArea = useDraftArea(initial, onClose, onDraft);
  useOpeningCaret(ref, initial, caret);
  return <textarea ref={ref} className="reading-body reading-body__editor" data-reading-body="" spellCheck={false} style={{ ...style, fontSize }} {...draftArea} />;
}

export function ReadingBody({ content, script, path, fontSize, editing, caret = null, loading, onDraft, onEdited, onDoubleClick, style }: ReadingBodyProps) {
  if (editing !== null) return <ReadingEditor initial={editing} caret={caret} fontSize={fontSize} style={style} onDraft={onDraft} onClose={onEdited} />;
  if (loading) return <div className="reading-body reading-body__note">正在装载全文…</div>;
  if (script) {
    return (
      <LargeTextView
        md5={script.md5}
        path={path}
        fontSize={fontSize}
        className="reading-body reading-body--file markdown-body"
        style={{ ...style, fontSize }}
        onDoubleClick={onDoubleClick}
        scrollAttributes={READING_BODY}
      />
    );
  }
  return <InlineReadingBody content={content} fontSize={fontSize} onDoubleClick={onDoubleClick} style={style} />;
}
