// The label the agent gives a node. A title is laid out whole wherever it is shown (node headers,
// chips, mention lists), so a label beyond any real title's length is refused rather than stored.

export const LABEL_MAX_CHARS = 1_000;

/** The label trimmed, or null when it is not a text with non-blank content. */
export function labelArg(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const label = value.trim();
  return label === "" ? null : label;
}
