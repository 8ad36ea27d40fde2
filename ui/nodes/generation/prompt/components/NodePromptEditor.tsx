// A generation panel's prompt: the rich field on the node's edited prompt, with previews of the
// referenced nodes, centring on a clicked reference and the full-window editor on Alt+click.

import { useRef, useState } from "react";
import { useCanvasStore } from "@/canvas";
import { useCanvasPopupArea } from "../../../frame";
import type { ReferenceItem, ReferencePanel } from "../model/references";
import { FullscreenPromptEditor } from "./FullscreenPromptEditor";
import { PromptField } from "./PromptField";
import { UpstreamPreview } from "./preview/UpstreamPreview";
import { useHoverPreview } from "./preview/useHoverPreview";
import { useCentreOnNode } from "./useCentreOnNode";
import type { PromptDraft } from "./usePromptDraft";

const TOKEN_PREVIEW_DELAY_MS = 300;

export interface NodePromptEditorProps {
  nodeId: string;
  draft: PromptDraft;
  /** The node's references; none on the audio panel. */
  items?: readonly ReferenceItem[];
  panel?: ReferencePanel;
  disabled?: boolean;
  placeholder?: string;
}

const NO_ITEMS: readonly ReferenceItem[] = [];

export function NodePromptEditor({ nodeId, draft, items = NO_ITEMS, panel = "image", disabled = false, placeholder }: NodePromptEditorProps) {
  const generating = useCanvasStore((state) => state.nodes.find((node) => node.id === nodeId)?.data.generating === true);
  const centreOn = useCentreOnNode(panel);
  const { preview, hover, leave } = useHoverPreview(TOKEN_PREVIEW_DELAY_MS);
  const [fullscreen, setFullscreen] = useState(false);
  const fieldRef = useRef<HTMLElement | null>(null);
  const popupArea = useCanvasPopupArea();

  const closeFullscreen = (text: string) => {
    draft.setText(text);
    draft.commit();
    setFullscreen(false);
    requestAnimationFrame(() => fieldRef.current?.focus());
  };

  return (
    <>
      <PromptField
        value={draft.text}
        onChange={draft.setText}
        items={items}
        onBlur={() => void draft.commit()}
        onAltClick={() => {
          leave();
          setFullscreen(true);
        }}
        onTokenHover={(item, rect) => hover(item.id, rect)}
        onTokenLeave={leave}
        onTokenClick={(item) => centreOn(item.id)}
        disabled={disabled || generating}
        placeholder={placeholder}
        elementRef={fieldRef}
        popupOverNodes
        popupArea={popupArea}
      />
      {preview && <UpstreamPreview nodeId={preview.nodeId} anchor={preview.anchor} />}
      {fullscreen && <FullscreenPromptEditor initialText={draft.text} onDraft={draft.setText} onClose={closeFullscreen} />}
    </>
  );
}
