// A text reference previewed: its title and the start of its text.

import { useEffect, useState } from "react";
import { mediaRefOf, type CanvasNode } from "@/canvas";
import { EMPTY_TEXT } from "../../model/previewText";
import { titleOf } from "../../model/references";
import { scriptPreviewText } from "../../wiring/textPreviews";

function usePreviewText(workflowId: string, node: CanvasNode): string | null {
  const script = mediaRefOf(node.data.script);
  const inline = typeof node.data.content === "string" ? node.data.content : "";
  const [read, setRead] = useState<{ md5: string; text: string } | null>(null);
  useEffect(() => {
    if (!script) return;
    let live = true;
    void scriptPreviewText(workflowId, script.md5).then((text) => live && setRead({ md5: script.md5, text }));
    return () => {
      live = false;
    };
  }, [workflowId, script?.md5]); // eslint-disable-line react-hooks/exhaustive-deps
  if (!script) return inline;
  return read?.md5 === script.md5 ? read.text : null;
}

export function TextPreview({ workflowId, node }: { workflowId: string; node: CanvasNode }) {
  const text = usePreviewText(workflowId, node);
  return (
    <div className="upstream-preview__text">
      <div className="upstream-preview__title">{titleOf(node) || "文本"}</div>
      {text !== null && <div className="upstream-preview__body">{text.trim() === "" ? EMPTY_TEXT : text}</div>}
    </div>
  );
}
