// Reading JSON texts of outside origin, where anything unreadable simply counts as missing.

/** The parsed value, or undefined when the text is no JSON. */
export function parsedJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}
