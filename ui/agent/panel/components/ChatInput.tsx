// The chat's text field. Enter submits, Shift+Enter breaks the line.

import type { KeyboardEvent, RefObject } from "react";

export interface ChatInputProps {
  value: string;
  onChange: (value: string) => void;
  onSubmit: () => void;
  placeholder: string;
  inputRef: RefObject<HTMLTextAreaElement | null>;
  onKeyDown?: (event: KeyboardEvent<HTMLTextAreaElement>) => void;
}

export function ChatInput({ value, onChange, onSubmit, placeholder, inputRef, onKeyDown }: ChatInputProps) {
  return (
    <textarea
      ref={inputRef}
      className="agent-chat-input"
      value={value}
      rows={1}
      placeholder={placeholder}
      onChange={(event) => onChange(event.target.value)}
      onKeyDown={(event) => {
        onKeyDown?.(event);
        if (event.defaultPrevented) return;
        if (event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing) {
          event.preventDefault();
          onSubmit();
        }
      }}
    />
  );
}
