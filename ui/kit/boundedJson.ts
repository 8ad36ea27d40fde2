// JSON text from a peer (the agent service, users' model code), parsed only within bounds: a long
// text costs time and memory to parse and to draw, and deep nesting overflows the stack of every
// recursive walk that follows.

export interface JsonBounds {
  /** Most code units of text. */
  maxChars: number;
  /** Most levels of arrays and objects inside one another. */
  maxDepth: number;
}

/** The deepest nesting of arrays and objects in JSON text (brackets inside strings do not count); stops past `limit`. */
export function jsonNestingDepth(text: string, limit = Infinity): number {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let at = 0; at < text.length; at++) {
    const code = text.charCodeAt(at);
    if (inString) {
      if (code === 0x5c /* \ */) at++;
      else if (code === 0x22 /* " */) inString = false;
    } else if (code === 0x22) {
      inString = true;
    } else if (code === 0x5b /* [ */ || code === 0x7b /* { */) {
      deepest = Math.max(deepest, ++depth);
      if (deepest > limit) break;
    } else if (code === 0x5d /* ] */ || code === 0x7d /* } */) {
      depth--;
    }
  }
  return deepest;
}

export type BoundedJson = { ok: true; value: unknown } | { ok: false; reason: "notText" | "tooLong" | "tooDeep" | "malformed" };

export function parseBoundedJson(text: unknown, bounds: JsonBounds): BoundedJson {
  if (typeof text !== "string") return { ok: false, reason: "notText" };
  if (text.length > bounds.maxChars) return { ok: false, reason: "tooLong" };
  if (jsonNestingDepth(text, bounds.maxDepth) > bounds.maxDepth) return { ok: false, reason: "tooDeep" };
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false, reason: "malformed" };
  }
}
