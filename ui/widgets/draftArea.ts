// A text area holding a draft that is committed whenever it closes: on Escape, Ctrl+Enter or leaving
// it, and also when it goes away while open (its view hidden, culled, or drawn in less detail).
// While it stays open, its owner may be told the draft as it goes, so that a crash keeps it too.

import { useEffect, useRef, useState, type FormEvent, type KeyboardEvent } from "react";
import { pacedCall, withOriginalLineEnds } from "@/kit";

/** The draft is told this long after the last input... */
export const DRAFT_DELAY_MS = 800;
/** ...and at least this often while input goes on, so that it reaches the file within the autosave's bound. */
export const DRAFT_MAX_WAIT_MS = 2000;

export interface DraftAreaProps {
  defaultValue: string;
  onInput: (event: FormEvent<HTMLTextAreaElement>) => void;
  onKeyDown: (event: KeyboardEvent<HTMLTextAreaElement>) => void;
  onBlur: () => void;
}

/**
 * The text area's own properties; `onClose` is told the text once, when it closes, with the line
 * ends of `initial` (the area holds every line end as a line feed). `onDraft`, where given, is told
 * the text as typed so far while the area stays open (paced: DRAFT_DELAY_MS, DRAFT_MAX_WAIT_MS).
 */
export function useDraftArea(initial: string, onClose: (text: string) => void, onDraft?: (text: string) => void): DraftAreaProps {
  const open = useRef(true);
  // The area's value, kept on every input (the element is gone by the time an unmount's clean-up
  // runs); null until the first. Its line ends are put back when it is told.
  const draft = useRef<string | null>(null);
  const owner = useRef({ onClose, onDraft });
  owner.current = { onClose, onDraft };
  const text = () => (draft.current === null ? initial : withOriginalLineEnds(initial, draft.current));
  const [paced] = useState(() => pacedCall(() => owner.current.onDraft?.(text()), DRAFT_DELAY_MS, DRAFT_MAX_WAIT_MS));

  const close = () => {
    if (!open.current) return;
    open.current = false;
    paced.cancel();
    owner.current.onClose(text());
  };

  // Going away open closes it like leaving it: the owner holds the text for as long as it is open,
  // and an unchanged text has nothing to save.
  useEffect(() => () => close(), []); // eslint-disable-line react-hooks/exhaustive-deps -- closes once

  return {
    defaultValue: initial,
    onInput: (event) => {
      draft.current = event.currentTarget.value;
      if (owner.current.onDraft) paced.request();
    },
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
