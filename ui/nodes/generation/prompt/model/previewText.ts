// The start of a text node's text as its preview shows it.

export const PREVIEW_TEXT_BYTES = 900;
export const EMPTY_TEXT = "（空文本）";

/** LF line ends, without the replacement characters of a cut last character. */
export function cleanPreviewText(text: string): string {
  return text.replace(/\r\n/g, "\n").replace(/\uFFFD+$/, "");
}
