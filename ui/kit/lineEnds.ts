// A text area holds its value with every line end as a line feed: a carriage return and line feed
// become one unit, a lone carriage return a line feed. Offsets into a text with other line ends are
// moved to the area's, and what the area gives back gets the text's own line ends again.

const LINE_END = /\r\n?|\n/g;

/** The text as a text area holds it. */
export function areaText(text: string): string {
  return text.includes("\r") ? text.replace(/\r\n?/g, "\n") : text;
}

/** Where `offset` of `text` lies in the text as a text area holds it. */
export function areaOffset(text: string, offset: number): number {
  let dropped = 0;
  for (let at = text.indexOf("\r\n"); at >= 0 && at + 1 < offset; at = text.indexOf("\r\n", at + 2)) dropped++;
  return offset - dropped;
}

/** Offsets in `text` of offsets in the text as a text area holds it, in ascending order. */
export function textOffsets(text: string, areaOffsets: readonly number[]): number[] {
  return text.includes("\r") ? originalOffsets(text, areaOffsets) : [...areaOffsets];
}

/** The line end most of the text's lines use ("\n" when it has none). */
function usualLineEnd(text: string): string {
  const counts = new Map<string, number>();
  for (const [end] of text.matchAll(LINE_END)) counts.set(end, (counts.get(end) ?? 0) + 1);
  let usual = "\n";
  for (const [end, count] of counts) if (count > (counts.get(usual) ?? 0)) usual = end;
  return usual;
}

/** Offsets in `text` after each count of its units as a text area holds them, for counts in ascending order. */
function originalOffsets(text: string, areaCounts: readonly number[]): number[] {
  const offsets: number[] = [];
  let original = 0;
  let area = 0;
  for (const count of areaCounts) {
    while (area < count) {
      original += text.startsWith("\r\n", original) ? 2 : 1;
      area++;
    }
    offsets.push(original);
  }
  return offsets;
}

/**
 * `edited` (the value of a text area opened with `original`) with the original's line ends: what
 * the editing left as it was keeps its own ones byte for byte, and line ends typed anew take the
 * one most of the original's lines use.
 */
export function withOriginalLineEnds(original: string, edited: string): string {
  const held = areaText(original);
  if (held === original) return edited;
  if (edited === held) return original;
  let prefix = 0;
  const shorter = Math.min(held.length, edited.length);
  while (prefix < shorter && held.charCodeAt(prefix) === edited.charCodeAt(prefix)) prefix++;
  let suffix = 0;
  while (suffix < shorter - prefix && held.charCodeAt(held.length - 1 - suffix) === edited.charCodeAt(edited.length - 1 - suffix)) suffix++;
  const [from, to] = originalOffsets(original, [prefix, held.length - suffix]);
  const typed = edited.slice(prefix, edited.length - suffix);
  const lineEnd = usualLineEnd(original);
  return original.slice(0, from) + (lineEnd === "\n" ? typed : typed.replace(/\n/g, lineEnd)) + original.slice(to);
}
