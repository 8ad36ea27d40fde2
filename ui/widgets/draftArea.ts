// A text area holding a draft that is committed whenever it closes: on Escape, Ctrl+Enter or leaving
// it, and also when it goes away while open (its view hidden, culled, or drawn in less detail).

import { useEffect, useRef, type FormEvent, type KeyboardEvent } from "react";
import { withOriginalLineEnds } from "@/kit";

export interface DraftAreaProps {
  defaultValue: string;
  onInput: (event: FormEvent<HTMLTextAreaElement>) => void;
  onKeyDown: (event: KeyboardEvent<HTMLTextAreaElement>) => void;
  onBlur: () => void;
}

/**
 * The text area's own properties; `onClose` is told the text once, when it closes, with the line
 * ends of `initial` (the area holds every line end as a line feed).
 */
export function useDraftArea(initial: string, onClose: (text: string) => void): DraftAreaProps {
  const open = useRef(true);
  // The area's value, kept on every input (the element is gone by the time an unmount's clean-up
  // runs); null until the first. Its line ends are put back once, when it closes.
  const draft = useRef<string | null>(null);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;
  const text = () => (draft.current === null ? initial : withOriginalLineEnds(initial, draft.current));

  const close = () => {
    if (!open.current) return;
    open.current = false;
    onCloseRef.current(text());
  };

  // Going away open commits a changed draft; an unchanged one has nothing to save.
  useEffect(
    () => () => {
      if (draft.current !== null && text() !== initial) close();
    },
    [], // eslint-disable-line react-hooks/exhaustive-deps -- the text it opened with
  );

  return {
    defaultValue: initial,
    onInput: (event) => void (draft.current = event.currentTarget.value),
    onKeyDown: (event) => {
      if (event.key === "Escape" || (event.key === "Enter" && (event.ctrlKey || event.metaKey))) {
        event.preventDefault();
        event.stopPropagation();
        close();
      }
    },
    onBlur: close,
  };
}
