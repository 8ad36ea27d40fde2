// @vitest-environment happy-dom
import { act, renderHook } from "@testing-library/react";
import { measureVideoDuration, useUpstreamVideoDuration } from "./videoDuration";

/** The video elements made for measuring, by the address they load. */
let loads: Map<string, HTMLVideoElement & { length: number }>;

beforeEach(() => {
  loads = new Map();
  const create = document.createElement.bind(document);
  vi.spyOn(document, "createElement").mockImplementation(((tag: string) => {
    if (tag !== "video") return create(tag);
    // happy-dom loads nothing: the test tells each element its length.
    const video = Object.assign(create("video") as HTMLVideoElement, { length: NaN });
    Object.defineProperties(video, {
      duration: { get: () => video.length },
      src: { set: (url: string) => void loads.set(url, video) },
    });
    return video;
  }) as typeof document.createElement);
});
afterEach(() => vi.restoreAllMocks());

const loaded = (url: string, seconds: number) => {
  const video = loads.get(url)!;
  video.length = seconds;
  video.onloadedmetadata?.(new Event("loadedmetadata"));
};

it("loads only the metadata, once per address, and keeps failures too", async () => {
  const first = measureVideoDuration("asset://a.mp4");
  const again = measureVideoDuration("asset://a.mp4");
  expect(loads.size).toBe(1);
  expect(loads.get("asset://a.mp4")!.preload).toBe("metadata");
  loaded("asset://a.mp4", 7.4);
  expect(await first).toBe(7.4);
  expect(await again).toBe(7.4);

  const failing = measureVideoDuration("asset://broken.mp4");
  loads.get("asset://broken.mp4")!.onerror?.(new Event("error"));
  expect(await failing).toBeNull();
  await measureVideoDuration("asset://broken.mp4");
  expect(loads.size).toBe(2);
});

it("gives a hook's caller the length once measured, and a known one at once", async () => {
  const { result, rerender } = renderHook(({ url }) => useUpstreamVideoDuration(url), { initialProps: { url: "asset://b.mp4" as string | null } });
  expect(result.current).toBeNull();
  await act(async () => loaded("asset://b.mp4", 3));
  expect(result.current).toBe(3);
  rerender({ url: null });
  expect(result.current).toBeNull();
  rerender({ url: "asset://b.mp4" });
  expect(result.current).toBe(3);
  expect(loads.size).toBe(1);
});
