// The colours the far layer paints with, read from the page's styles once per far stretch: the
// frames of each kind, the selection outline and the edges look as the stylesheets make them.

import type { FarColours, FrameColours } from "./paintFarScene";

const KINDS = ["text", "image", "video", "audio", "group"];

function probe(host: HTMLElement, markup: string): { element: Element; remove: () => void } {
  const holder = document.createElement("div");
  holder.style.display = "none";
  holder.innerHTML = markup;
  host.appendChild(holder);
  return { element: holder.querySelector("[data-probe]")!, remove: () => holder.remove() };
}

function frameOf(host: HTMLElement, type: string): FrameColours {
  const { element, remove } = probe(host, `<div data-probe class="canvas-node canvas-node--${type} is-far"></div>`);
  const style = getComputedStyle(element);
  const colours = { fill: style.backgroundColor, border: style.borderTopColor, dashed: style.borderTopStyle === "dashed" };
  remove();
  return colours;
}

/** `host` sits inside the canvas component, whose own stylesheet gives the edge colours. */
export function readFarColours(host: HTMLElement): FarColours {
  const frames: Record<string, FrameColours> = {};
  for (const kind of KINDS) frames[kind] = frameOf(host, kind);

  const selected = probe(host, `<div data-probe class="canvas-node is-selected"></div>`);
  const selectedStyle = getComputedStyle(selected.element);
  const selectedBorder = selectedStyle.borderTopColor;
  // The ring is the outline's box shadow, "rgba(...) 0px 0px 0px 1px".
  const selectedRing = /^(rgba?\([^)]*\)|#\w+)/.exec(selectedStyle.boxShadow)?.[1] ?? selectedBorder;
  selected.remove();

  const edgeMarkup = (classes: string) =>
    `<svg><g class="react-flow__edge ${classes}"><path data-probe class="react-flow__edge-path canvas-edge"></path></g></svg>`;
  const plain = probe(host, edgeMarkup(""));
  const plainStyle = getComputedStyle(plain.element);
  const edge = plainStyle.stroke;
  const edgeWidth = parseFloat(plainStyle.strokeWidth) || 1;
  plain.remove();
  const chosen = probe(host, edgeMarkup("selected"));
  const selectedEdge = getComputedStyle(chosen.element).stroke;
  chosen.remove();

  return { frames, plainFrame: frameOf(host, "plain"), selectedBorder, selectedRing, edge, selectedEdge, edgeWidth };
}
