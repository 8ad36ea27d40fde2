// The text of a full-window view: the editor, a loading note, a stored file through the large-text
// list, or inline Markdown.

import type { CSSProperties, MouseEvent } from "react";
import type { MediaRef } from "@/canvas";
import { useDraftArea } from "@/widgets";
import { LargeTextView } from "../../largeText";
import { InlineReadingBody } from "./InlineReadingBody";

export interface ReadingBodyProps {
  content: string;
  script: MediaRef | null;
  path: string | null;
  fontSize: number;
  editing: string | null;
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
  fontSize: number;
  style?: CSSProperties;
  onDraft?: (text: string) => void;
  onClose: (text: string) => void;
}

function ReadingEditor({ initial, fontSize, style, onDraft, onClose }: ReadingEditorProps) {
  const draftArea = useDraftArea(initial, onClose, onDraft);
  return <textarea className="reading-body reading-body__editor" data-reading-body="" spellCheck={false} autoFocus style={{ ...style, fontSize }} {...draftArea} />;
}

export function ReadingBody({ content, script, path, fontSize, editing, loading, onDraft, onEdited, onDoubleClick, style }: ReadingBodyProps) {
  if (editing !== null) return <ReadingEditor initial={editing} fontSize={fontSize} style={style} onDraft={onDraft} onClose={onEdited} />;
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
