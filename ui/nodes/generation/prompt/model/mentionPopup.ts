// The mention popup's state: which trigger is being typed, and the active candidate.

import { matchCandidates, triggerBeforeCaret, type Trigger } from "./mentions";
import type { ReferenceItem } from "./references";

export interface MentionPopup {
  trigger: Trigger;
  /** Offset of the trigger character. */
  start: number;
  query: string;
  candidates: ReferenceItem[];
  active: number;
}

export interface MentionSources {
  items: readonly ReferenceItem[];
  /** Null when the field offers no "#" items. */
  hashItems: readonly ReferenceItem[] | null;
}

/** The popup after input: open (first candidate active) while a trigger with items is being typed. */
export function popupAfterInput(textBefore: string, sources: MentionSources, previous: MentionPopup | null): MentionPopup | null {
  const found = triggerBeforeCaret(textBefore, sources.hashItems !== null);
  if (!found) return null;
  const items = found.trigger === "@" ? sources.items : (sources.hashItems ?? []);
  if (items.length === 0) return null;
  const candidates = matchCandidates(items, found.query);
  const same = previous !== null && previous.start === found.start && previous.query === found.query && previous.trigger === found.trigger;
  return { ...found, candidates, active: same ? Math.min(previous.active, Math.max(0, candidates.length - 1)) : 0 };
}

/** Down (+1) or Up (-1), wrapping around. */
export function moveActive(popup: MentionPopup, step: 1 | -1): MentionPopup {
  const count = popup.candidates.length;
  return count === 0 ? popup : { ...popup, active: (popup.active + step + count) % count };
}
