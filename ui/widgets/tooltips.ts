// The page's own tooltips in place of the web view's: one shared element, shown 600 ms after the
// pointer rests on anything with a title, and a second form that shows a text at the pointer.

const SHOW_DELAY_MS = 600;
const POINT_TOOLTIP_MS = 1600;
const GAP_PX = 8;
const EDGE_MARGIN_PX = 8;
const VISIBLE_CLASS = "global-tooltip--visible";

let tooltipElement: HTMLDivElement | null = null;
const rememberedTitles = new WeakMap<Element, string>();
let anchor: Element | null = null;
let showTimer: ReturnType<typeof setTimeout> | null = null;
let hideTimer: ReturnType<typeof setTimeout> | null = null;
let installed = false;

function sharedElement(): HTMLDivElement {
  if (!tooltipElement) {
    tooltipElement = document.createElement("div");
    tooltipElement.className = "global-tooltip";
    tooltipElement.setAttribute("role", "tooltip");
  }
  if (!tooltipElement.isConnected) document.body.appendChild(tooltipElement);
  return tooltipElement;
}

function stopTimers(): void {
  if (showTimer !== null) clearTimeout(showTimer);
  if (hideTimer !== null) clearTimeout(hideTimer);
  showTimer = hideTimer = null;
}

export function hideTooltip(): void {
  stopTimers();
  const previous = anchor;
  anchor = null;
  if (previous && !previous.hasAttribute("title")) {
    const title = rememberedTitles.get(previous);
    if (title) previous.setAttribute("title", title);
  }
  tooltipElement?.classList.remove(VISIBLE_CLASS);
}

const clamp = (value: number, max: number) => Math.round(Math.max(EDGE_MARGIN_PX, Math.min(value, max)));

/** Puts the text in and answers its measured size. */
function fill(text: string): { element: HTMLDivElement; width: number; height: number } {
  const element = sharedElement();
  element.textContent = text;
  const { width, height } = element.getBoundingClientRect();
  return { element, width, height };
}

function place(element: HTMLDivElement, left: number, top: number): void {
  element.style.left = `${left}px`;
  element.style.top = `${top}px`;
  element.classList.add(VISIBLE_CLASS);
}

function showAtAnchor(target: Element, text: string): void {
  const { element, width, height } = fill(text);
  const rect = target.getBoundingClientRect();
  let top = rect.top - GAP_PX - height;
  if (top < EDGE_MARGIN_PX) top = rect.bottom + GAP_PX;
  const left = rect.left + rect.width / 2 - width / 2;
  place(
    element,
    clamp(left, window.innerWidth - width - EDGE_MARGIN_PX),
    clamp(top, window.innerHeight - height - EDGE_MARGIN_PX),
  );
}

function titledAncestor(start: Element): Element | null {
  for (let el: Element | null = start; el; el = el.parentElement) {
    if (el.hasAttribute("title") || rememberedTitles.has(el)) return el;
  }
  return null;
}

function onPointerOver(event: PointerEvent): void {
  if (event.buttons !== 0 || !(event.target instanceof Element)) return;
  const target = titledAncestor(event.target);
  if (target === anchor) return;
  hideTooltip();
  if (!target) return;
  const title = target.getAttribute("title");
  if (title === null || title === "") return;
  rememberedTitles.set(target, title);
  target.removeAttribute("title");
  anchor = target;
  showTimer = setTimeout(() => {
    showTimer = null;
    const current = anchor;
    if (!current || !current.isConnected) return hideTooltip();
    const text = rememberedTitles.get(current) ?? current.getAttribute("title") ?? "";
    if (text === "") return hideTooltip();
    showAtAnchor(current, text);
  }, SHOW_DELAY_MS);
}

function onPointerOut(event: PointerEvent): void {
  if (!anchor) return;
  const next = event.relatedTarget;
  if (next instanceof Node && anchor.contains(next)) return;
  hideTooltip();
}

/** Replaces the web view's tooltips for every element with a title; installed once per page. */
export function installTooltips(): void {
  if (installed) return;
  installed = true;
  window.addEventListener("pointerover", onPointerOver, true);
  window.addEventListener("pointerout", onPointerOut, true);
  const hide = () => hideTooltip();
  // A press may come as a mouse press alone (see outsidePress.ts).
  for (const type of ["pointerdown", "mousedown", "contextmenu", "wheel", "keydown", "scroll"]) {
    window.addEventListener(type, hide, { capture: true, passive: true });
  }
  window.addEventListener("blur", hide);
  window.addEventListener("resize", hide);
  window.addEventListener("pagehide", hide);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") hide();
  });
}

/** Shows a text beside the pointer for 1.6 s (explaining why a disabled control does nothing). */
export function showPointTooltip(text: string, x: number, y: number): void {
  if (text === "") return;
  hideTooltip();
  const { element, width, height } = fill(text);
  let left = x + GAP_PX;
  let top = y + GAP_PX;
  if (left > window.innerWidth - width - EDGE_MARGIN_PX) left = x - width - GAP_PX;
  if (top > window.innerHeight - height - EDGE_MARGIN_PX) top = y - height - GAP_PX;
  place(
    element,
    clamp(left, window.innerWidth - width - EDGE_MARGIN_PX),
    clamp(top, window.innerHeight - height - EDGE_MARGIN_PX),
  );
  hideTimer = setTimeout(hideTooltip, POINT_TOOLTIP_MS);
}
