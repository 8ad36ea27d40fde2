// A project's description is one line. It is bounded where it is drawn and where it is typed: a
// 5 MB description (a huge paste, a hand-edited list) held the home view for minutes.

import { textHead, textStart } from "@/kit";

/** The most the info dialog's field takes, in UTF-16 units. */
export const DESCRIPTION_MAX_LENGTH = 1_000;
/** The most a card draws: far more than its one line shows. */
const CARD_DESCRIPTION_CHARS = 200;

export const cardDescription = (description: string): string => textHead(description, CARD_DESCRIPTION_CHARS);

export const DESCRIPTION_CUT_MESSAGE = `描述最多 ${DESCRIPTION_MAX_LENGTH} 字，粘贴内容超出的部分没有放进来`;

/** Told under the field when the stored description is longer than the field takes. */
export const longDescriptionNote = (length: number): string =>
  `描述共 ${length} 字，这里只显示前 ${DESCRIPTION_MAX_LENGTH} 字；不改动描述时保存，原文保留`;

/** What the field starts with: the stored description, or its start when it is longer than the field takes. */
export const descriptionInField = (stored: string): string => textStart(stored, DESCRIPTION_MAX_LENGTH);

export interface PastedDescription {
  value: string;
  /** Where the caret goes: after what was put in. */
  caret: number;
  /** Part of the paste was left out. */
  cut: boolean;
}

/** The field's text with the paste in place of the selection, the paste cut between whole characters to what the field still takes. */
export function pasteIntoDescription(value: string, start: number, end: number, pasted: string): PastedDescription {
  const room = Math.max(0, DESCRIPTION_MAX_LENGTH - (value.length - (end - start)));
  const put = textStart(pasted, room);
  return { value: value.slice(0, start) + put + value.slice(end), caret: start + put.length, cut: put.length < pasted.length };
}
