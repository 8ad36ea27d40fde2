// @vitest-environment happy-dom
import { openTranscriptLink } from "./transcriptLinks";

function clickOn(href: string) {
  const body = document.createElement("div");
  body.innerHTML = `<p><a href="${href}"><strong>go</strong></a></p>`;
  document.body.appendChild(body);
  const event = new MouseEvent("click", { bubbles: true, cancelable: true });
  Object.defineProperty(event, "target", { value: body.querySelector("strong") });
  const open = vi.fn(async () => {});
  openTranscriptLink(event, open);
  body.remove();
  return { open, prevented: event.defaultPrevented };
}

describe("links in the transcript", () => {
  it.each([
    ["https://example.com/a?b=1", true],
    ["HTTP://example.com", true],
    ["javascript:alert(1)", false],
    ["file:///etc/passwd", false],
    ["mailto:a@b.c", false],
    ["#top", false],
  ])("%s never navigates; opened outside: %s", (href, opened) => {
    const { open, prevented } = clickOn(href);
    expect(prevented).toBe(true);
    expect(open).toHaveBeenCalledTimes(opened ? 1 : 0);
    if (opened) expect(open).toHaveBeenCalledWith(href);
  });
});
