/** The label an edited group title writes: the text trimmed; null (keep the old one) when that is empty. */
export function editedGroupTitle(text: string): string | null {
  const trimmed = text.trim();
  return trimmed === "" ? null : trimmed;
}
