// The splash painted by the page's head script: it stays at least 320 ms from its first paint,
// while anything holds it (the canvas loading its workflow), and at most 15 s from the script's load.

export const SPLASH_MIN_VISIBLE_MS = 320;
export const SPLASH_FADE_MS = 260;
export const SPLASH_FORCE_AFTER_MS = 15_000;

const SPLASH_ID = "splash";
const SPLASH_STYLE_ID = "splash-style";

declare global {
  interface Window {
    __SPLASH_SHOWN_AT__?: number;
  }
}

export interface SplashEnvironment {
  document: Document;
  /** The page clock the head script used, in milliseconds. */
  now(): number;
  /** When the head script showed the splash, if it did. */
  shownAt(): number | undefined;
  requestFrame(callback: () => void): void;
}

export interface Splash {
  holdSplash(name: string): () => void;
  dismissSplash(force?: boolean): void;
  releaseSplashWhenRendered(root: Element): void;
  isSplashVisible(): boolean;
  onSplashRemoved(listener: () => void): () => void;
}

function browserEnvironment(): SplashEnvironment {
  return {
    document,
    now: () => performance.now(),
    shownAt: () => (typeof window.__SPLASH_SHOWN_AT__ === "number" ? window.__SPLASH_SHOWN_AT__ : undefined),
    requestFrame: (callback) => requestAnimationFrame(() => callback()),
  };
}

export function createSplash(env: SplashEnvironment = browserEnvironment()): Splash {
  const loadedAt = env.now();
  const holds = new Set<string>();
  const listeners = new Set<() => void>();
  let done = false;
  let dismissalWanted = false;

  const classes = env.document.documentElement.classList;
  const withoutSplash = () => classes.contains("no-splash") || classes.contains("skip-splash");
  const splashElement = () => env.document.getElementById(SPLASH_ID);

  const removeElements = () => {
    splashElement()?.remove();
    env.document.getElementById(SPLASH_STYLE_ID)?.remove();
  };

  const isSplashVisible = () => !withoutSplash() && splashElement() !== null;

  function dismissSplash(force = false): void {
    if (done) return;
    if (!force && isSplashVisible() && holds.size > 0) {
      dismissalWanted = true;
      return;
    }
    done = true;
    const element = splashElement();
    if (withoutSplash() || !element) {
      removeElements();
      return;
    }
    const shownAt = env.shownAt() ?? loadedAt;
    const fadeOut = () => {
      element.classList.add("is-out");
      setTimeout(() => {
        removeElements();
        for (const listener of [...listeners]) listener();
      }, SPLASH_FADE_MS);
    };
    const wait = shownAt + SPLASH_MIN_VISIBLE_MS - env.now();
    if (wait > 0) setTimeout(fadeOut, wait);
    else fadeOut();
  }

  function holdSplash(name: string): () => void {
    if (done || withoutSplash()) return () => {};
    holds.add(name);
    let released = false;
    return () => {
      if (released) return;
      released = true;
      holds.delete(name);
      if (dismissalWanted) dismissSplash();
    };
  }

  /** Waits for the root's first element, then two more frames so that it has been painted. */
  function releaseSplashWhenRendered(root: Element): void {
    const afterFrames = (frames: number) => {
      if (frames === 0) dismissSplash();
      else env.requestFrame(() => afterFrames(frames - 1));
    };
    const untilRendered = () => {
      if (root.firstElementChild) afterFrames(2);
      else env.requestFrame(untilRendered);
    };
    env.requestFrame(untilRendered);
  }

  function onSplashRemoved(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  }

  setTimeout(() => dismissSplash(true), SPLASH_FORCE_AFTER_MS);
  return { holdSplash, dismissSplash, releaseSplashWhenRendered, isSplashVisible, onSplashRemoved };
}

let pageSplash: Splash | null = null;

/** The page's splash, whose 15 s limit counts from this module's first use at script load. */
function splash(): Splash {
  pageSplash ??= createSplash();
  return pageSplash;
}

export const holdSplash = (name: string) => splash().holdSplash(name);
export const dismissSplash = (force = false) => splash().dismissSplash(force);
export const releaseSplashWhenRendered = (root: Element) => splash().releaseSplashWhenRendered(root);
export const isSplashVisible = () => splash().isSplashVisible();
export const onSplashRemoved = (listener: () => void) => splash().onSplashRemoved(listener);

/** Called as the page's script loads, so the forced dismissal counts from then. */
export function startSplashTimer(): void {
  splash();
}
