// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { backendTestBed } from "../../../../test";
import { canvasFile, mediaNode, openTaskWindow, startTask } from "../../../../test/taskWindow";

const bed = backendTestBed();

beforeEach(() => {
  bed.bus.seedFile(canvasFile(), { data: { nodes: [mediaNode("n1", "image", { label: "" })], edges: [] } });
  bed.bus.seedFile("parvel2-store.json", { "auth-token": "u-1" });
  bed.backend.on("POST", "/api/media/img-1/generate", { body: { taskId: "42" } });
  bed.backend.on("GET", "/api/media/status", { body: { id: "42", status: "RUNNING", progress: 30 } });
});
afterEach(cleanup);

describe("the generating display", () => {
  it.each([
    [30, "30%"],
    [250, "100%"],
  ])("reads 正在生成 until the task reports progress (%s), then the percentage (%s) with a track as full", async (reported, shown) => {
    bed.backend.on("GET", "/api/media/status", { body: { id: "42", status: "RUNNING", progress: reported } });
    const w = await openTaskWindow(bed.bus, bed.backend);
    const { GenerationProgress } = await import("./GenerationProgress");
    startTask(w);
    const view = render(<GenerationProgress nodeId="n1" type="image" data={{ generating: true }} />);
    expect(view.container.textContent).toBe("正在生成...");
    // The display redraws on the animation frame after the news.
    await vi.advanceTimersByTimeAsync(10_000);
    // The display redraws on the animation frame after the news.
    await act(() => vi.advanceTimersByTimeAsync(20));
    expect(view.container.textContent).toBe(shown);
    expect(view.container.querySelector<HTMLElement>(".gen-progress__bar")!.style.width).toBe(shown);
  });

  it("asks for login in the prompt, whose 去登录 opens the login window", async () => {
    const w = await openTaskWindow(bed.bus, bed.backend);
    const { LoginPromptHost } = await import("./LoginPromptHost");
    const { openLoginPrompt } = await import("../store/loginPrompt");
    w.bridge.handle("open_login_window", () => null);
    const view = render(<LoginPromptHost />);
    expect(view.queryByRole("dialog")).toBeNull();
    act(() => openLoginPrompt("audio"));
    expect(view.getByRole("dialog").textContent).toContain("登录后才能生成当前未登录。登录后即可使用 AI 生成音频。");
    fireEvent.click(view.getByText("去登录"));
    expect(view.queryByRole("dialog")).toBeNull();
    await vi.advanceTimersByTimeAsync(0);
    expect(w.bridge.callsOf("open_login_window")).toHaveLength(1);
  });
});
