import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";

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
    environment: "happy-dom",
    globals: true,
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "dist/**"],
    // The sandbox of model code runs in a real thread in tests too.
    setupFiles: ["test/sandboxWorker.ts"],
    // Page start-up tests import most of the UI; on a loaded 2-core machine that alone can pass 5 s.
    testTimeout: 20_000,
  },
});
