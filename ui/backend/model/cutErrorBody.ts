// An error answer cut at its bound is JSON whose end was never read, so it does not parse; yet the
// backend's message and code stand at its start, and the message is what the user should see.

export interface CutErrorBody {
  /** The `message` text as far as it was read, "…" marking a cut inside it. */
  message: string | null;
  code: number | null;
}

const SPACE = " \t\n\r";

function skipSpace(text: string, at: number): number {
  while (at < text.length && SPACE.includes(text[at]!)) at++;
  return at;
}

/** The index after the closing quote of the string opening at `at`, or -1 when the text ends inside it. */
function stringEnd(text: string, at: number): number {
  for (let i = at + 1; i < text.length; i++) {
    if (text[i] === "\\") i++;
    else if (text[i] === '"') return i + 1;
  }
  return -1;
}

/** The index after the member value starting at `at`, or -1 when the text ends inside it. */
function valueEnd(text: string, at: number): number {
  let depth = 0;
  for (let i = at; i < text.length; i++) {
    const c = text[i]!;
    if (c === '"') {
      const end = stringEnd(text, i);
      if (end < 0) return -1;
      if (depth === 0) return end;
      i = end - 1;
    } else if (c === "{" || c === "[") {
      depth++;
    } else if (c === "}" || c === "]") {
      if (depth === 0) return i;
      if (--depth === 0) return i + 1;
    } else if (c === "," && depth === 0) {
      return i;
    }
  }
  return -1;
}

/** The text of a JSON string's inside, an escape the cut left unfinished dropped. */
function decoded(inside: string): string | null {
  for (let drop = 0; drop <= 5 && drop <= inside.length; drop++) {
    try {
      return JSON.parse(`"${inside.slice(0, inside.length - drop)}"`) as string;
    } catch {
      // An unfinished escape at the end: one character fewer.
    }
  }
  return null;
}

/** The top-level `message` and `code` of a JSON object read up to where it was cut. */
export function readCutErrorBody(head: string): CutErrorBody {
  const found: CutErrorBody = { message: null, code: null };
  let at = skipSpace(head, 0);
  if (head[at] !== "{") return found;
  at++;
  for (;;) {
    at = skipSpace(head, at);
    const keyEnd = head[at] === '"' ? stringEnd(head, at) : -1;
    if (keyEnd < 0) return found;
    const key = decoded(head.slice(at + 1, keyEnd - 1));
    at = skipSpace(head, keyEnd);
    if (head[at] !== ":") return found;
    at = skipSpace(head, at + 1);
    const end = valueEnd(head, at);
    if (key === "message" && head[at] === '"') {
      const text = decoded(head.slice(at + 1, end < 0 ? head.length : end - 1));
      found.message = end < 0 && text !== null ? `${text}…` : text;
    } else if (key === "code" && end >= 0) {
      const value = Number(head.slice(at, end));
      if (head.slice(at, end).trim() !== "" && Number.isFinite(value)) found.code = value;
    }
    if (end < 0) return found;
    at = skipSpace(head, end);
    if (head[at] !== ",") return found;
    at++;
  }
}
