// The last line the engine drew of a paragraph: where a cut paragraph's piece really ends its line,
// which the width model that cut it only estimates.

/** The text of the element's last drawn line, and whether that line reaches within two characters of its right edge; null for one line. */
export function lastDrawnLine(element: Element): { text: string; full: boolean } | null {
  const nodes: Text[] = [];
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) nodes.push(node as Text);
  const range = document.createRange();
  const box = element.getBoundingClientRect();
  let line: { top: number; right: number; height: number } | null = null;
  let text = "";
  for (let n = nodes.length - 1; n >= 0; n--) {
    const value = nodes[n]!.nodeValue ?? "";
    for (let c = value.length - 1; c >= 0; c--) {
      range.setStart(nodes[n]!, c);
      range.setEnd(nodes[n]!, c + 1);
      const rect = range.getBoundingClientRect();
      if (rect.height > 0) {
        if (!line) line = { top: rect.top, right: rect.right, height: rect.height };
        else if (rect.bottom <= line.top + line.height / 2) return { text, full: line.right >= box.right - 2 * line.height / 1.6 };
      }
      text = value[c] + text;
    }
  }
  return null;
}
