// The sandbox worker of model code (settings/runtime/sandbox/worker.ts) as one classic script, and
// beside it its engine's WebAssembly: the shell serves the script under a policy that lets it load
// nothing else, so the page compiles the engine once and hands the compiled module to each worker.
// `npm run build` writes both into dist/ beside the page; the tests build them into a folder of their own.
import { defineConfig, type Plugin } from "vite";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const SANDBOX_FILE = "model-sandbox.js";
export const ENGINE_FILE = "model-engine.wasm";

// The engine variant whose glue the worker bundles; its WebAssembly must come from the same package.
const ENGINE_WASM = createRequire(import.meta.url).resolve("@jitl/quickjs-wasmfile-release-sync/wasm");
// Of that variant's glues, the one for hosts that hand it a compiled module: the browser's glue
// names its WebAssembly file, which the build would then inline into the script as well.
const ENGINE_GLUE = path.join(path.dirname(ENGINE_WASM), "emscripten-module.cloudflare.cjs");

/** Writes the engine's WebAssembly under a fixed name, as the page asks for it. */
function engineWasm(): Plugin {
  return {
    name: "model-engine-wasm",
    generateBundle() {
      this.emitFile({ type: "asset", fileName: ENGINE_FILE, source: readFileSync(ENGINE_WASM) });
    },
  };
}

export default defineConfig({
  resolve: {
    alias: [
      { find: /^@\//, replacement: fileURLToPath(new URL("./", import.meta.url)) },
      { find: /^@jitl\/quickjs-wasmfile-release-sync\/emscripten-module$/, replacement: ENGINE_GLUE },
    ],
  },
  logLevel: "warn",
  plugins: [engineWasm()],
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
