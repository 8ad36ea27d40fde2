// @vitest-environment happy-dom
import { act, renderHook } from "@testing-library/react";
import { canvasStore } from "@/canvas";
import { fakeVideo } from "../../test/fakeVideo";
import { useVideoNodeSize } from "./components/useVideoNodeSize";

function videoOfSize(width: number, height: number, readyState: number) {
  const video = fakeVideo();
  const size = { width, height };
  Object.defineProperties(video, {
    videoWidth: { get: () => size.width },
    videoHeight: { get: () => size.height },
    readyState: { get: () => readyState },
  });
  return { video, resize: (w: number, h: number) => Object.assign(size, { width: w, height: h }) };
}

describe("the node size from the video", () => {
  it("is written at once when the metadata is there, again when new metadata loads, and never as an undo step", () => {
    canvasStore.getState().loadDocument({ nodes: [{ id: "v", type: "video", position: { x: 0, y: 0 }, data: { label: "" } }], edges: [] }, "wf-1");
    const { video, resize } = videoOfSize(1920, 1080, 1);
    const { result } = renderHook(() => useVideoNodeSize("v", video));
    const data = () => canvasStore.getState().nodes[0]!.data;
    expect(data()).toMatchObject({ width: 720, height: 405 });
    expect(result.current).toEqual({ width: 1920, height: 1080 });

    resize(1080, 1920);
    act(() => void video.dispatchEvent(new Event("loadedmetadata")));
    expect(data()).toMatchObject({ width: 315, height: 560 });
    expect(result.current).toEqual({ width: 1080, height: 1920 });
    expect(canvasStore.getState().pastStates).toEqual([]);
  });
});

describe("the node size from the video, in a group", () => {
  it("grows the group of a member that grows past its bottom edge, the member staying where it is, as no undo step", () => {
    // An 800 x 420 group; a 720 x 405 member at y 42 needs it 447 high.
    const group = { id: "g", type: "group", position: { x: 100, y: 100 }, width: 800, height: 420, data: { label: "组", childIds: ["v"] } };
    const member = { id: "v", type: "video", position: { x: 16, y: 42 }, parentId: "g", extent: "parent" as const, data: { label: "" } };
    canvasStore.getState().loadDocument({ nodes: [group, member], edges: [] }, "wf-1");
    renderHook(() => useVideoNodeSize("v", videoOfSize(1920, 1080, 1).video));
    const stored = canvasStore.getState().nodes.find((node) => node.id === "v")!;
    expect([stored.position, stored.data]).toMatchObject([{ x: 16, y: 42 }, { width: 720, height: 405 }]);
    expect(canvasStore.getState().nodes.find((node) => node.id === "g")).toMatchObject({ position: { x: 100, y: 100 }, width: 800, height: 447 });
    expect(canvasStore.getState().pastStates).toEqual([]);
  });
});
