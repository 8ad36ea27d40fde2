// @vitest-environment jsdom
import { markdownBlocks } from "./render";
import { sourceOffsetAt } from "./sourceOffset";

/** Draws the text's blocks and lets a point's x name the character of the block under it. */
function drawn(source: string) {
  const container = document.createElement("div");
  container.innerHTML = markdownBlocks(source).parts.join("");
  document.body.replaceChildren(container);
  const doc = document as Document & { caretRangeFromPoint?: (x: number, y: number) => Range | null };
  doc.caretRangeFromPoint = (x) => {
    const walker = document.createTreeWalker(container, NodeFilter.SHOW_TEXT);
    let left = x;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const length = node.nodeValue!.length;
      if (left < length) {
        const range = document.createRange();
        range.setStart(node, left);
        return range;
      }
      left -= length;
    }
    return null;
  };
  return container.children;
}

describe("a click mapped to the source", () => {
  const source = "intro\n\nSome **bold** and \\* `co de`.\n\n- item";
  const blocks = drawn(source);
  const offsetOfCharacter = (block: number, visibleIndex: number) => {
    // Characters before this block in the drawn text.
    const before = [...blocks].slice(0, block).reduce((n, element) => n + element.textContent!.length, 0);
    return sourceOffsetAt(blocks[block]!, block, source, { x: before + visibleIndex, y: 0 });
  };

  it.each([
    ["plain text", 1, "Some ".indexOf("o"), source.indexOf("ome")],
    ["bold text", 1, "Some b".length, source.indexOf("old")],
    ["an escaped asterisk maps to its backslash", 1, "Some bold and ".length, source.indexOf("\\*")],
    ["code keeps its inner offsets", 1, "Some bold and * co".length, source.indexOf(" de`")],
  ])("%s", (_name, block, visibleIndex, expected) => {
    expect(offsetOfCharacter(block, visibleIndex)).toBe(expected);
  });

  it("gives nothing inside a list, so the caller starts at the block", () => {
    expect(offsetOfCharacter(2, 1)).toBeNull();
  });

  it("gives nothing when the drawn text differs from the walked text", () => {
    const withEntity = "a &amp; b";
    const [element] = drawn(withEntity);
    expect(sourceOffsetAt(element!, 0, withEntity, { x: 0, y: 0 })).toBeNull();
  });
});
