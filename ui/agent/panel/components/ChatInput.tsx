// The chat's text field: the rich prompt field in its agent form. "@" offers the selected nodes,
// "#" every node of the canvas; the suggestions open upwards; Enter submits, Shift+Enter breaks
// the line; a mention shows its node on hover and centres the canvas on it when clicked.

import type { RefObject } from "react";
import { canvasStore, type CanvasNode } from "@/canvas";
import { PromptField, UpstreamPreview, useHoverPreview, type ReferenceItem } from "@/nodes";
import { nodeReference } from "../wiring/sessionPort";

const MENTION_PREVIEW_DELAY_MS = 300;

function mentionItem(node: CanvasNode): ReferenceItem {
  const { label } = nodeReference(node);
  const type = node.type === "image" || node.type === "video" || node.type === "audio" || node.type === "group" ? node.type : "text";
  return { id: node.id, label, type, title: label };
}

const everyNode = () => canvasStore.getState().nodes.map(mentionItem);

export interface ChatInputProps {
  value: string;
  onChange: (value: string) => void;
  onSubmit: () => void;
  placeholder: string;
  selected: readonly CanvasNode[];
  onMentionClick: (nodeId: string) => void;
  inputRef: RefObject<HTMLElement | null>;
}

export function ChatInput({ value, onChange, onSubmit, placeholder, selected, onMentionClick, inputRef }: ChatInputProps) {
  const { preview, hover, leave } = useHoverPreview(MENTION_PREVIEW_DELAY_MS);
  return (
    <>
      <PromptField
        className="agent-chat-input"
        value={value}
        onChange={onChange}
        items={selected.map(mentionItem)}
        hashItems={everyNode}
        enterMode="submit"
        onSubmit={onSubmit}
        popupDirection="up"
        placeholder={placeholder}
        elementRef={inputRef}
        onTokenHover={(item, rect) => hover(item.id, rect)}
        onTokenLeave={leave}
        onTokenClick={(item) => onMentionClick(item.id)}
      />
      {preview && <UpstreamPreview nodeId={preview.nodeId} anchor={preview.anchor} />}
    </>
  );
}
