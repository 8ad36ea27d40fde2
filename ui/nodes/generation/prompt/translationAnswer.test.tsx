// @vitest-environment happy-dom
// The translate button's answer as the backend sends it, read by the page's own backend client.
import { act, cleanup, renderHook } from "@testing-library/react";
import { backendTestBed, endlessBody, watchToasts, type FakeReply } from "../../../test";
import { TRANSLATE_DEBOUNCE_MS } from "./components/useTranslation";

const bed = backendTestBed();
afterEach(() => cleanup());

const MB = 1024 * 1024;

async function translate(prompt: string, reply: FakeReply) {
  bed.backend.on("POST", "/api/translate", reply);
  await bed.open();
  const { canvasStore } = await import("@/canvas");
  const { usePromptDraft } = await import("./components/usePromptDraft");
  const { useTranslation } = await import("./components/useTranslation");
  canvasStore.getState().loadDocument({ nodes: [{ id: "n", type: "image", position: { x: 0, y: 0 }, data: { prompt } }], edges: [] }, "wf");
  const toasts = watchToasts();
  const { result } = renderHook(() => useTranslation(usePromptDraft("n")));
  act(() => result.current.request());
  await act(() => vi.advanceTimersByTimeAsync(TRANSLATE_DEBOUNCE_MS));
  await act(() => vi.waitFor(() => expect(result.current.translating).toBe(false)));
  const stored = canvasStore.getState().nodes[0]!.data.prompt;
  return { stored, toasts: toasts().map((t) => [t.type, t.title]) };
}

describe("a translation answer", () => {
  it.each<[string, () => FakeReply]>([
    ["of 5 MB", () => ({ body: { text: "x".repeat(5 * MB) } })],
    ["that never ends", () => ({ stream: endlessBody().stream })],
  ])("far longer than any translation of the prompt %s leaves the prompt as it was and says so", async (_case, reply) => {
    const { stored, toasts } = await translate("一只猫", reply());
    expect(stored).toBe("一只猫");
    expect(toasts).toEqual([["error", "翻译结果过长（超过 10000 字），提示词未改动"]]);
  });

  it("is read no further than its bound", async () => {
    const { stream, seen } = endlessBody();
    await translate("一只猫", { stream });
    expect(seen.cancelled).toBe(true);
    expect(seen.bytes).toBeLessThan(MB);
  });

  it("as long as a real translation of a long prompt becomes the prompt whole", async () => {
    const prompt = "一只在窗台上晒太阳的橘猫，".repeat(400);
    const translation = "An orange cat basking in the sun on the windowsill, ".repeat(400);
    const { stored, toasts } = await translate(prompt, { body: { text: translation } });
    expect(stored).toBe(translation);
    expect(toasts).toEqual([]);
  });
});
