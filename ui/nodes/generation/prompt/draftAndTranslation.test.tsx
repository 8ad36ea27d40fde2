// @vitest-environment happy-dom
import { act, cleanup, renderHook } from "@testing-library/react";
import { canvasStore, draftedFieldsOf } from "@/canvas";
import { node } from "@/canvas/testSupport";
import { DRAFT_DELAY_MS } from "@/widgets";
import { usePromptDraft } from "./components/usePromptDraft";
import { useTranslation } from "./components/useTranslation";
import { translatedText } from "./model/translation";

const showToast = vi.fn();
const showErrorToast = vi.fn();
vi.mock("@/widgets", async (original) => ({
  ...(await original<object>()),
  showToast: (...args: unknown[]) => showToast(...args),
  showErrorToast: (...args: unknown[]) => showErrorToast(...args),
}));
const translatePrompt = vi.fn<(text: string) => Promise<string>>();
vi.mock("./wiring/translate", () => ({ translatePrompt: (text: string) => translatePrompt(text) }));

const storedPrompt = () => canvasStore.getState().nodes.find((n) => n.id === "n")?.data.prompt;

function load(prompt?: string) {
  canvasStore.getState().loadDocument({ nodes: [node("n", "image", prompt === undefined ? {} : { prompt })], edges: [] }, "wf");
}

beforeEach(() => {
  vi.useFakeTimers();
  showToast.mockReset();
  showErrorToast.mockReset();
  translatePrompt.mockReset();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("the edited prompt", () => {
  it("follows the stored prompt and stores itself only on commit", () => {
    load("旧");
    const { result } = renderHook(() => usePromptDraft("n"));
    expect(result.current.text).toBe("旧");
    act(() => result.current.setText("新"));
    expect(storedPrompt()).toBe("旧");
    let committed = "";
    act(() => void (committed = result.current.commit()));
    expect(committed).toBe("新");
    expect(storedPrompt()).toBe("新");
    act(() => canvasStore.getState().updateNodeData("n", { prompt: "别处改的" }));
    expect(result.current.text).toBe("别处改的");
  });

  it("lands in the node as it is typed, unrecorded, and the typing up to a commit is one undo step", () => {
    load("旧");
    const steps = canvasStore.getState().pastStates.length;
    const { result } = renderHook(() => usePromptDraft("n"));
    for (const typed of ["旧的", "旧的提示"]) {
      act(() => result.current.setText(typed));
      act(() => vi.advanceTimersByTime(DRAFT_DELAY_MS));
      expect(storedPrompt()).toBe(typed);
      expect(result.current.text).toBe(typed);
    }
    expect(canvasStore.getState().pastStates.length).toBe(steps);
    act(() => result.current.setText("旧的提示词"));
    act(() => void result.current.commit());
    expect(storedPrompt()).toBe("旧的提示词");
    expect(canvasStore.getState().pastStates.length).toBe(steps + 1);
    act(() => canvasStore.getState().undo());
    expect(storedPrompt()).toBe("旧");
  });

  it("holds the node's prompt from the first key typed until it is committed", () => {
    load("旧");
    const { result } = renderHook(() => usePromptDraft("n"));
    const held = () => draftedFieldsOf(canvasStore.getState(), "n");
    expect(held()).toEqual([]);
    act(() => result.current.setText("旧的"));
    expect(held()).toEqual(["prompt"]);
    act(() => void result.current.commit());
    expect(held()).toEqual([]);
  });

  it("writes nothing when the text is unchanged", () => {
    load();
    const { result } = renderHook(() => usePromptDraft("n"));
    const before = canvasStore.getState().pastStates.length;
    act(() => void result.current.commit());
    expect(storedPrompt()).toBeUndefined();
    expect(canvasStore.getState().pastStates.length).toBe(before);
  });

  it("is stored when the panel goes away, but never into another workflow", () => {
    load("a");
    const first = renderHook(() => usePromptDraft("n"));
    act(() => first.result.current.setText("b"));
    first.unmount();
    expect(storedPrompt()).toBe("b");

    const second = renderHook(() => usePromptDraft("n"));
    act(() => second.result.current.setText("c"));
    act(() => canvasStore.getState().loadDocument({ nodes: [node("n", "image", { prompt: "other" })], edges: [] }, "wf-2"));
    second.unmount();
    expect(storedPrompt()).toBe("other");
  });
});

function translating(prompt: string) {
  load(prompt);
  return renderHook(() => {
    const draft = usePromptDraft("n");
    return { draft, translation: useTranslation(draft) };
  });
}

async function click(current: { translation: { request: () => void } }, times = 1) {
  for (let i = 0; i < times; i++) act(() => current.translation.request());
  await act(() => vi.advanceTimersByTimeAsync(500));
}

describe("translating the prompt", () => {
  it("sends the trimmed prompt once for a burst of clicks and replaces the whole prompt", async () => {
    translatePrompt.mockResolvedValue("a cat @图片1");
    const { result } = translating("  一只猫 @图片1 ");
    act(() => result.current.translation.request());
    await act(() => vi.advanceTimersByTimeAsync(300));
    await click(result.current, 2);
    expect(translatePrompt).toHaveBeenCalledTimes(1);
    expect(translatePrompt).toHaveBeenCalledWith("一只猫 @图片1");
    expect(result.current.draft.text).toBe("a cat @图片1");
    expect(storedPrompt()).toBe("a cat @图片1");
    expect(result.current.translation.translating).toBe(false);
  });

  it("refuses a blank prompt without sending", async () => {
    const { result } = translating("  \n ");
    await click(result.current);
    expect(translatePrompt).not.toHaveBeenCalled();
    expect(showToast).toHaveBeenCalledWith("error", "请先输入要翻译的提示词", { duration: Infinity });
  });

  it("stores the edited prompt before sending it", async () => {
    translatePrompt.mockResolvedValue("dog");
    const { result } = translating("猫");
    act(() => result.current.draft.setText("狗"));
    await click(result.current);
    expect(translatePrompt).toHaveBeenCalledWith("狗");
    expect(storedPrompt()).toBe("dog");
  });

  it("keeps a prompt edited while the request runs, and says the translation was set aside", async () => {
    let answer!: (text: string) => void;
    translatePrompt.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    const { result } = translating("猫");
    await click(result.current);
    expect(result.current.translation.translating).toBe(true);
    act(() => result.current.draft.setText("猫和狗"));
    await act(async () => answer("cat"));
    expect(result.current.draft.text).toBe("猫和狗");
    expect(result.current.translation.translating).toBe(false);
    expect(showToast).toHaveBeenCalledWith("info", "翻译期间提示词有改动，译文没有替换它");
  });

  it("ignores a request while one runs", async () => {
    let answer!: (text: string) => void;
    translatePrompt.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    const { result } = translating("猫");
    await click(result.current);
    await click(result.current);
    expect(translatePrompt).toHaveBeenCalledTimes(1);
    await act(async () => answer("cat"));
  });

  it("shows a failure with its fallback and leaves the prompt", async () => {
    const error = new Error("服务繁忙");
    translatePrompt.mockRejectedValue(error);
    const { result } = translating("猫");
    await click(result.current);
    expect(showErrorToast).toHaveBeenCalledWith(error, "翻译失败");
    expect(storedPrompt()).toBe("猫");
    expect(result.current.translation.translating).toBe(false);
  });
});

describe("the translation answer", () => {
  it.each([[null], [{}], [{ text: 3 }], ["text"]])("%j is malformed", (answer) => {
    expect(() => translatedText(answer, 10)).toThrow("后端返回格式异常：缺少 text 字段");
  });

  it("gives the text of a well-formed answer, empty included, up to its bound", () => {
    expect(translatedText({ text: "" }, 10)).toBe("");
    expect(translatedText({ text: "x".repeat(10) }, 10)).toBe("x".repeat(10));
    expect(() => translatedText({ text: "x".repeat(11) }, 10)).toThrow("翻译结果过长（超过 10 字），提示词未改动");
  });
});

