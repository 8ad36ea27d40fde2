// Text bodies keep white space as typed (pre-wrap), so the line feeds the renderer puts between
// tags would show as empty lines. They go before the HTML is first shown.

function insidePreformatted(node: Node, root: Node): boolean {
  for (let at = node.parentNode; at && at !== root; at = at.parentNode) {
    const name = at.nodeName.toLowerCase();
    if (name === "pre" || name === "code") return true;
  }
  return false;
}

/** Removes text nodes that are only white space with a line feed, outside pre and code. */
export function stripLayoutWhitespace(root: Node): void {
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const doomed: Node[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.nodeValue ?? "";
    if (text.includes("\n") && text.trim() === "" && !insidePreformatted(node, root)) doomed.push(node);
  }
  for (const node of doomed) node.parentNode?.removeChild(node);
}
