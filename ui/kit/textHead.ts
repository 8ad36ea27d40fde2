// Cutting a text that may be long to a bound in code units without splitting a character: a cut
// between the two units of an emoji leaves half of it, which no store takes and no font draws.

const ELLIPSIS = "…";

const graphemes = new Intl.Segmenter(undefined, { granularity: "grapheme" });

/**
 * The text when it has at most `maxUnits` code units; else its longest start within them that ends
 * between two characters as the reader sees them (an emoji, a flag or a letter with its marks whole).
 */
export function textStart(text: string, maxUnits: number): string {
  if (text.length <= maxUnits) return text;
  const end = Math.max(0, maxUnits);
  return text.slice(0, graphemes.segment(text).containing(end)?.index ?? end);
}

/** The text when it has at most `maxChars` code units; else its start and "…" within them. */
export function textHead(text: string, maxChars: number): string {
  if (text.length <= maxChars) return text;
  return textStart(text, maxChars - ELLIPSIS.length) + ELLIPSIS;
}
