// @vitest-environment happy-dom
import { act, renderHook } from "@testing-library/react";
import { fakeVideo } from "../../test/fakeVideo";

const poster = vi.hoisted(() => vi.fn((_workflowId: string, md5: string) => Promise.resolve(`asset://poster/${md5}`)));
vi.mock("@/canvas", () => ({ pageDerivedMedia: { poster } }));

const { useDetailSource, useVideoPoster } = await import("./components/useVideoSource");

const nextFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));

describe("the node's video element", () => {
  it("holds its source only while shown in detail, unless it is in use", async () => {
    const video = fakeVideo({ currentTime: 0 });
    const { rerender } = renderHook(({ detail }) => useDetailSource(video, "asset://a", detail), { initialProps: { detail: true } });
    await nextFrame();
    expect(video.getAttribute("src")).toBe("asset://a");

    rerender({ detail: false });
    await nextFrame();
    expect(video.hasAttribute("src")).toBe(false);

    rerender({ detail: true });
    await nextFrame();
    video.currentTime = 7;
    rerender({ detail: false });
    await nextFrame();
    expect(video.getAttribute("src")).toBe("asset://a");
  });

  it("asks for the poster only out of detail and keeps it once received", async () => {
    poster.mockClear();
    const ref = { md5: "v1", ext: "mp4" };
    const { result, rerender } = renderHook(({ detail }) => useVideoPoster("wf-1", ref, detail), { initialProps: { detail: true } });
    await act(() => Promise.resolve());
    expect(poster).not.toHaveBeenCalled();
    expect(result.current).toBeNull();

    rerender({ detail: false });
    await act(() => Promise.resolve());
    expect(result.current).toBe("asset://poster/v1");

    rerender({ detail: true });
    expect(result.current).toBe("asset://poster/v1");
    expect(poster).toHaveBeenCalledTimes(1);
  });
});
