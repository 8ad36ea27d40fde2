// @vitest-environment happy-dom
import { act, render } from "@testing-library/react";
import { StrictMode, useMemo, useState } from "react";
import { mediaElementRef, releasedOnRemoval } from "./mediaRelease";

const afterMicrotasks = () => act(() => Promise.resolve());

function Clip({ shown, src }: { shown: boolean; src?: string }) {
  return <div>{shown && <video ref={releasedOnRemoval} src={src} />}</div>;
}

describe("a media element React draws", () => {
  let load: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    load = vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});
  });
  afterEach(() => load.mockRestore());

  it("lets go of its source once it is taken out of the page, in strict mode too", async () => {
    const { container, rerender } = render(
      <StrictMode>
        <Clip shown src="asset://a.mp4" />
      </StrictMode>,
    );
    const video = container.querySelector("video")!;
    await afterMicrotasks();
    // Strict mode detaches and attaches the ref once more on mount: the element stays in the page.
    expect(video.getAttribute("src")).toBe("asset://a.mp4");
    expect(load).not.toHaveBeenCalled();

    rerender(
      <StrictMode>
        <Clip shown={false} src="asset://a.mp4" />
      </StrictMode>,
    );
    await afterMicrotasks();
    expect(video.hasAttribute("src")).toBe(false);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("goes with its component, and tells the component's setter the element and then null", async () => {
    const told: (HTMLVideoElement | null)[] = [];
    function Player() {
      const [, setVideo] = useState<HTMLVideoElement | null>(null);
      const ref = useMemo(
        () =>
          mediaElementRef<HTMLVideoElement>((element) => {
            told.push(element);
            setVideo(element);
          }),
        [],
      );
      return <video ref={ref} src="asset://b.mp4" />;
    }
    const { container, unmount } = render(<Player />);
    const video = container.querySelector("video")!;
    unmount();
    await afterMicrotasks();
    expect(told).toEqual([video, null]);
    expect(video.hasAttribute("src")).toBe(false);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("leaves an element without a source alone", async () => {
    const { rerender } = render(<Clip shown />);
    rerender(<Clip shown={false} />);
    await afterMicrotasks();
    expect(load).not.toHaveBeenCalled();
  });
});
