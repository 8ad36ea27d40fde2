// @vitest-environment happy-dom
import { hideTooltip, installTooltips, showPointTooltip } from "./tooltips";

const TOOLTIP_SIZE = { width: 60, height: 20 };

function rect(left: number, top: number, width: number, height: number): DOMRect {
  return { left, top, width, height, right: left + width, bottom: top + height, x: left, y: top } as DOMRect;
}

function hover(target: Element, from: Element | null = null) {
  if (from) from.dispatchEvent(new PointerEvent("pointerout", { bubbles: true, relatedTarget: target }));
  target.dispatchEvent(new PointerEvent("pointerover", { bubbles: true, relatedTarget: from }));
}

const tooltip = () => document.querySelector<HTMLElement>(".global-tooltip");
const isVisible = () => tooltip()?.classList.contains("global-tooltip--visible") ?? false;

beforeAll(() => installTooltips());

beforeEach(() => {
  vi.useFakeTimers();
  Object.defineProperty(window, "innerWidth", { value: 1000, configurable: true });
  Object.defineProperty(window, "innerHeight", { value: 800, configurable: true });
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    if (this.classList.contains("global-tooltip")) return rect(0, 0, TOOLTIP_SIZE.width, TOOLTIP_SIZE.height);
    const top = Number(this.dataset.top ?? 100);
    return rect(400, top, 40, 24);
  });
  document.body.innerHTML = `
    <button id="close" title="关闭"><span id="icon">x</span></button>
    <button id="top" data-top="4" title="最小化"></button>
    <p id="plain">text</p>`;
});

afterEach(() => {
  hideTooltip();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const el = (id: string) => document.getElementById(id)!;

describe("hover tooltips", () => {
  it("shows the title above the anchor after 600 ms and hands the attribute back on leaving", () => {
    hover(el("close"));
    expect(el("close").hasAttribute("title")).toBe(false);
    vi.advanceTimersByTime(599);
    expect(isVisible()).toBe(false);
    vi.advanceTimersByTime(1);
    expect(isVisible()).toBe(true);
    expect(tooltip()!.textContent).toBe("关闭");
    expect(tooltip()!.style.left).toBe("390px");
    expect(tooltip()!.style.top).toBe("72px");

    hover(el("plain"), el("close"));
    expect(isVisible()).toBe(false);
    expect(el("close").getAttribute("title")).toBe("关闭");
  });

  it("places the tooltip below an anchor near the top of the window", () => {
    hover(el("top"));
    vi.advanceTimersByTime(600);
    expect(tooltip()!.style.top).toBe("36px");
  });

  it("keeps the tooltip while moving onto a child, and restarts the delay for a new anchor", () => {
    hover(el("close"));
    vi.advanceTimersByTime(600);
    hover(el("icon"), el("close"));
    expect(isVisible()).toBe(true);

    hover(el("top"), el("icon"));
    expect(isVisible()).toBe(false);
    vi.advanceTimersByTime(600);
    expect(tooltip()!.textContent).toBe("最小化");
  });

  it("never shows for an anchor that left the page before the delay", () => {
    hover(el("close"));
    el("close").remove();
    vi.advanceTimersByTime(600);
    expect(isVisible()).toBe(false);
  });

  it("hides on a key press", () => {
    hover(el("close"));
    vi.advanceTimersByTime(600);
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "a" }));
    expect(isVisible()).toBe(false);
  });
});

describe("point tooltips", () => {
  it("opens above-left near the bottom-right corner and keeps the 8 px margin", () => {
    showPointTooltip("请先登录", 995, 795);
    expect(tooltip()!.style.left).toBe(`${995 - 60 - 8}px`);
    expect(tooltip()!.style.top).toBe(`${795 - 20 - 8}px`);
    vi.advanceTimersByTime(1600);
    expect(isVisible()).toBe(false);
  });

  it("stays 8 px inside the window at the top-left", () => {
    showPointTooltip("x", -50, -50);
    expect(tooltip()!.style.left).toBe("8px");
    expect(tooltip()!.style.top).toBe("8px");
  });
});
