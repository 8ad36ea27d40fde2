// What a translation answer must hold.

export const BLANK_PROMPT_MESSAGE = "请先输入要翻译的提示词";
export const MALFORMED_ANSWER_MESSAGE = "后端返回格式异常：缺少 text 字段";
export const TRANSLATE_FAILED_MESSAGE = "翻译失败";

export function translatedText(answer: unknown): string {
  const text = typeof answer === "object" && answer !== null ? (answer as { text?: unknown }).text : undefined;
  if (typeof text !== "string") throw new Error(MALFORMED_ANSWER_MESSAGE);
  return text;
}
