// The home view's code and style sheet are loaded on demand: when the view is first shown, or
// ahead of that while the page has the time. Once here, the view draws in the frame that asks for
// it; waiting on a Suspense boundary instead would hold the first showing back by React's own
// reveal throttle (some 300 ms), however fast the code arrived.

import { lazy, useState, type ComponentType } from "react";
import type { HomeViewProps } from "./HomeView";
import { warmHomeFonts } from "./warmHomeFonts";

type HomeViewComponent = ComponentType<HomeViewProps>;

let loaded: HomeViewComponent | null = null;
let loading: Promise<HomeViewComponent> | null = null;
let preloading: Promise<void> | null = null;

/** Loads the view's code once; a failed load is tried again by the next call. */
function loadHomeView(): Promise<HomeViewComponent> {
  loading ??= import("./HomeView").then(
    (module) => (loaded = module.HomeView),
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

const afterNextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

/**
 * Readies the view ahead of its first showing: its code, then its fonts, laid out once the frame
 * under way has been drawn so that no paint waits for them.
 */
export function preloadHomeView(): Promise<void> {
  preloading ??= loadHomeView()
    .then(async () => {
      await afterNextFrame();
      warmHomeFonts();
    })
    .catch((error: unknown) => {
      preloading = null;
      throw error;
    });
  return preloading;
}

const SuspendingHomeView = lazy(async () => ({ default: await loadHomeView() }));

/**
 * Suspends only while the code is still on its way. Which of the two it draws is decided once per
 * mount, so the view is never mounted anew when its code arrives while it is shown.
 */
export function HomeView(props: HomeViewProps) {
  const [Ready] = useState(() => loaded);
  return Ready ? <Ready {...props} /> : <SuspendingHomeView {...props} />;
}
