// A text area holding a draft that is committed whenever it closes: on Escape, Ctrl+Enter or leaving
// it, and also when it goes away while open (its view hidden, culled, or drawn in less detail).

import { useEffect, useRef, type FormEvent, type KeyboardEvent } from "react";

export interface DraftAreaProps {
  defaultValue: string;
  onInput: (event: FormEvent<HTMLTextAreaElement>) => void;
  onKeyDown: (event: KeyboardEvent<HTMLTextAreaElement>) => void;
  onBlur: () => void;
}

/** The text area's own properties; `onClose` is told the text once, when it closes. */
export function useDraftArea(initial: string, onClose: (text: string) => void): DraftAreaProps {
  const open = useRef(true);
  // Kept on every input: the element is gone by the time an unmount's clean-up runs.
  const draft = useRef(initial);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;

  const close = () => {
    if (!open.current) return;
    open.current = false;
    onCloseRef.current(draft.current);
  };

  // Going away open commits a changed draft; an unchanged one has nothing to save.
  useEffect(
    () => () => {
      if (draft.current !== initial) close();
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
