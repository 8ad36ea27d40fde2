// The chat input floating near the bottom of the canvas: the selected nodes as chips, the text
// field and the send button.

import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { useStore } from "zustand";
import { pushEscapeHandler } from "@/widgets";
import { debounced } from "../store/chatSend";
import { cancelCurrentRun, sendChatText } from "../wiring/pageChat";
import { hideAgentPanel, inputFocusRequests } from "../wiring/visibility";
import { ChatInput } from "./ChatInput";
import { NodeChips } from "./NodeChips";
import { useCentreOnNode, useSelectedNodes } from "./useSelection";

export const CHAT_PLACEHOLDER = "Enter 发送 · @ 选中节点 · # 任意节点";

export function CommandPanel() {
  const [text, setShownText] = useState("");
  // The field's own text, ahead of the drawn state: a busy page takes the next key before React
  // has drawn what was typed, and that key must see it.
  const latestText = useRef(text);
  const setText = (value: string) => {
    latestText.current = value;
    setShownText(value);
  };
  const inputRef = useRef<HTMLElement | null>(null);
  const selected = useSelectedNodes();
  const centreOn = useCentreOnNode();
  const focusRequest = useStore(inputFocusRequests);

  const [submitter] = useState(() =>
    debounced(() => {
      const sent = latestText.current;
      if (sent.trim() === "") return;
      // Cleared first; put back when the text is refused or could not be sent.
      setText("");
      if (sendChatText(sent) !== "sent") setText(sent);
    }),
  );
  useEffect(() => () => submitter.cancel(), [submitter]);

  useEffect(() => inputRef.current?.focus(), [focusRequest]);
  useEffect(() => pushEscapeHandler(() => hideAgentPanel()), []);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const blank = latestText.current.trim() === "";
    if (event.key === " " && latestText.current === "") {
      // Space belongs to the canvas while nothing is typed.
      event.preventDefault();
      inputRef.current?.blur();
      return;
    }
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "c" && blank && cancelCurrentRun()) {
      event.preventDefault();
    }
  };

  return (
    <div className="agent-command-panel">
      <NodeChips selected={selected} centreOn={centreOn} />
      <div className="agent-command-row" onKeyDownCapture={onKeyDown}>
        <ChatInput
          value={text}
          onChange={setText}
          onSubmit={submitter.submit}
          placeholder={CHAT_PLACEHOLDER}
          selected={selected}
          onMentionClick={centreOn}
          inputRef={inputRef}
        />
        <button
          type="button"
          className="agent-send-button"
          aria-label="发送"
          disabled={text.trim() === ""}
          onMouseDown={(event) => event.preventDefault()}
          onClick={submitter.submit}
        >
          ↑
        </button>
      </div>
    </div>
  );
}
