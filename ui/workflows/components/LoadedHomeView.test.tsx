// @vitest-environment happy-dom
import { act, render, cleanup } from "@testing-library/react";
import { Suspense, useEffect } from "react";

// The real view needs the page's stores; what matters here is when and how often it mounts.
const mounts = vi.hoisted(() => ({ count: 0 }));
vi.mock("./HomeView", () => ({
  HomeView: () => {
    useEffect(() => {
      mounts.count += 1;
    }, []);
    return <div className="home-view">home</div>;
  },
}));

beforeEach(() => {
  vi.resetModules();
  mounts.count = 0;
});
afterEach(cleanup);

async function loader() {
  return import("./LoadedHomeView");
}

function drawn(HomeView: Awaited<ReturnType<typeof loader>>["HomeView"]) {
  return render(
    <Suspense fallback={<div className="fallback" />}>
      <HomeView onOpen={() => {}} />
    </Suspense>,
  );
}

describe("the home view's code loaded on demand", () => {
  it("draws in the same commit once its code has been preloaded, without passing through the fallback", async () => {
    const { HomeView, preloadHomeView } = await loader();
    await preloadHomeView();
    const { container } = drawn(HomeView);
    expect(container.querySelector(".fallback")).toBeNull();
    expect(container.querySelector(".home-view")).not.toBeNull();
  });

  it("suspends while the code is on its way, then shows it and keeps that one mount through later drawings", async () => {
    const { HomeView } = await loader();
    const view = drawn(HomeView);
    expect(view.container.querySelector(".fallback")).not.toBeNull();
    await act(async () => {
      await vi.dynamicImportSettled();
    });
    await vi.waitFor(() => expect(view.container.querySelector(".home-view")).not.toBeNull());
    view.rerender(
      <Suspense fallback={<div className="fallback" />}>
        <HomeView onOpen={() => {}} onOpenSettings={() => {}} />
      </Suspense>,
    );
    expect(view.container.querySelector(".home-view")).not.toBeNull();
    expect(mounts.count).toBe(1);
  });
});
