// The sandbox worker of model code (settings/runtime/sandbox/worker.ts) as one classic script with
// its engine inside: the shell serves that one file under a policy that lets it load nothing else.
// `npm run build` writes it into dist/ beside the page; the tests build it into a folder of their own.
import { defineConfig } from "vite";
import { fileURLToPath } from "node:url";

export const SANDBOX_FILE = "model-sandbox.js";

export default defineConfig({
  resolve: { alias: [{ find: /^@\//, replacement: fileURLToPath(new URL("./", import.meta.url)) }] },
  logLevel: "warn",
  build: {
    outDir: "dist",
    emptyOutDir: false,
    copyPublicDir: false,
    lib: {
      entry: fileURLToPath(new URL("./settings/runtime/sandbox/worker.ts", import.meta.url)),
      formats: ["iife"],
      name: "parvelModelSandbox",
      fileName: () => SANDBOX_FILE,
    },
  },
});
