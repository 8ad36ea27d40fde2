// @vitest-environment happy-dom
import { act, render } from "@testing-library/react";
import { toast } from "sonner";
import { showErrorToast } from "./errors";
import { AppToaster, showToast, TOAST_TEXT_MAX_CHARS } from "./toasts";

/** The text of the one toast shown, once it is drawn. */
async function shownText(): Promise<string> {
  const toasts = await vi.waitFor(() => {
    const found = document.querySelectorAll("[data-sonner-toast]");
    expect(found).toHaveLength(1);
    return found;
  });
  return toasts[0]!.textContent ?? "";
}

afterEach(() => act(() => void toast.dismiss()));

describe("a toast showing a peer's text", () => {
  // A failure's text may be megabytes long (a model's query error, a backend's answer).
  const long = `查询失败：${"原因".repeat(2_000_000)}`;

  it.each([
    ["the message", () => showToast("error", long)],
    ["the description", () => showToast("warning", "保存失败", { description: long })],
    ["the persistent error toast", () => showErrorToast(new Error(long), "失败")],
  ])("shows only the start of %s, marked as cut", async (_case, show) => {
    render(<AppToaster />);
    act(() => void show());
    const text = await shownText();
    expect(text.length).toBeLessThan(2 * TOAST_TEXT_MAX_CHARS);
    expect(text).toContain("查询失败：原因原因");
    expect(text).toContain("…");
  });

  it("shows a short text whole, and a cut never splits a character of two code units", async () => {
    render(<AppToaster />);
    const short = "生成失败，已退回 20 🔋";
    const pairs = "😀".repeat(TOAST_TEXT_MAX_CHARS);
    act(() => void showToast("info", short, { description: pairs }));
    const text = await shownText();
    expect(text).toContain(short);
    expect(text.endsWith("😀…")).toBe(true);
  });
});
