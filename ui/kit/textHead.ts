// The start of a text that may be very long, for showing it where only a little fits.

const ELLIPSIS = "…";

/** The text when it has at most `maxChars` code units; else its start and "…" within them, a character of two code units kept whole. */
export function textHead(text: string, maxChars: number): string {
  if (text.length <= maxChars) return text;
  let end = Math.max(0, maxChars - ELLIPSIS.length);
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end--;
  return text.slice(0, end) + ELLIPSIS;
}
