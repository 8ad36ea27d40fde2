// Run before every test file. A wait in a test follows what it waits for; its only deadline is the
// test's own time limit (vite.config.ts), which allows for a small or busy machine. Without this,
// `vi.waitFor` and Testing Library's `waitFor`/`findBy…` would give up after one second.

import { inject } from "vitest";

declare module "vitest" {
  export interface ProvidedContext {
    testLimitMs: number;
  }
}

const limitMs = inject("testLimitMs");

const waitFor = vi.waitFor;
vi.waitFor = ((callback, options) =>
  waitFor(callback, { timeout: limitMs, ...(typeof options === "number" ? { timeout: options } : options) })) as typeof vi.waitFor;

// Only files with a page environment use Testing Library.
if (typeof document !== "undefined") {
  const { configure } = await import("@testing-library/dom");
  configure({ asyncUtilTimeout: limitMs });
}
