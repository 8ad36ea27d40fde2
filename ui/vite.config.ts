import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { availableParallelism } from "node:os";
import { fileURLToPath } from "node:url";
import { testLimitMs } from "../tests/support/time_scale.mjs";

/** A test's (and a hook's) time limit: 30 s on a quiet 8-core machine, more on a smaller or busier one. */
const TEST_LIMIT_MS = testLimitMs();

const pad = (n: number) => String(n).padStart(2, "0");
const built = new Date();
const buildTime =
  `${built.getFullYear()}-${pad(built.getMonth() + 1)}-${pad(built.getDate())} ` +
  `${pad(built.getHours())}:${pad(built.getMinutes())}:${pad(built.getSeconds())}`;

export default defineConfig({
  // Shown by the About panel.
  define: { __PARVEL_BUILD_TIME__: JSON.stringify(buildTime) },
  plugins: [react()],
  base: "./",
  // "@/area" names an area by its folder under ui/, wherever the importing file sits.
  resolve: { alias: [{ find: /^@\//, replacement: fileURLToPath(new URL("./", import.meta.url)) }] },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // One page served from the embedded asset table; keep file names stable and short.
    assetsInlineLimit: 0,
  },
  test: {
    // A file runs in Node unless it needs a page: then its first line is
    // `// @vitest-environment happy-dom` (jsdom where happy-dom falls short). A page environment
    // costs every file that has one seconds on a busy machine.
    environment: "node",
    globals: true,
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "dist/**"],
    setupFiles: ["test/setup.ts"],
    globalSetup: ["test/buildSandbox.ts"],
    // Every file starts a fresh worker: threads start faster than processes. One worker per core
    // the run may use (Vitest's default leaves one out, which halves a 2-core machine); the main
    // process mostly waits for them.
    pool: "threads",
    maxWorkers: availableParallelism(),
    testTimeout: TEST_LIMIT_MS,
    hookTimeout: TEST_LIMIT_MS,
    provide: { testLimitMs: TEST_LIMIT_MS },
  },
});
