// What a translation answer must hold, and how long it may be.

export const BLANK_PROMPT_MESSAGE = "请先输入要翻译的提示词";
export const MALFORMED_ANSWER_MESSAGE = "后端返回格式异常：缺少 text 字段";
export const TRANSLATE_FAILED_MESSAGE = "翻译失败";
export const TRANSLATION_SET_ASIDE_MESSAGE = "翻译期间提示词有改动，译文没有替换它";

// A translation runs a few times its source's length at most (Chinese into English about three),
// so an answer far longer is no translation of it: taken whole it stalled the page and swelled the
// canvas file. A short prompt's bound still leaves room for any real translation of it.
const MIN_BOUND_CHARS = 10_000;
const BOUND_PER_SENT_CHAR = 8;
// Each code unit of the text takes at most 6 bytes of JSON ("\uXXXX"); the rest of the answer is small.
const JSON_BYTES_PER_CHAR = 6;
const ANSWER_FRAME_BYTES = 4096;

/** The most code units a translation of `sent` may put into the prompt. */
export function translationMaxChars(sent: string): number {
  return Math.max(MIN_BOUND_CHARS, BOUND_PER_SENT_CHAR * sent.length);
}

/** The most bytes an answer holding a translation of at most `maxChars` code units takes. */
export const translationAnswerMaxBytes = (maxChars: number): number => JSON_BYTES_PER_CHAR * maxChars + ANSWER_FRAME_BYTES;

export const translationTooLongMessage = (maxChars: number) => `翻译结果过长（超过 ${maxChars} 字），提示词未改动`;

export function translatedText(answer: unknown, maxChars: number): string {
  const text = typeof answer === "object" && answer !== null ? (answer as { text?: unknown }).text : undefined;
  if (typeof text !== "string") throw new Error(MALFORMED_ANSWER_MESSAGE);
  if (text.length > maxChars) throw new Error(translationTooLongMessage(maxChars));
  return text;
}
