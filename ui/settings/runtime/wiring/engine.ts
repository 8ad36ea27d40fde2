// The sandbox's code engine, compiled once for the page: compiling its WebAssembly is most of what
// starting a worker costs, while making an instance of a compiled module is quick. Every worker gets
// the same module and makes its own instance and memory of it.

// Built beside the sandbox script (ui/sandbox.vite.config.ts).
export const ENGINE_WASM = "/model-engine.wasm";

let compiled: Promise<WebAssembly.Module> | null = null;

async function compile(): Promise<WebAssembly.Module> {
  const response = await fetch(ENGINE_WASM);
  if (!response.ok) throw new Error(`model engine: HTTP ${response.status}`);
  return WebAssembly.compile(await response.arrayBuffer());
}

/** The compiled engine; a failed attempt is not kept, so the next run tries again. */
export function compiledEngine(): Promise<WebAssembly.Module> {
  if (compiled === null) {
    const attempt = compile();
    compiled = attempt;
    attempt.catch(() => {
      if (compiled === attempt) compiled = null;
    });
  }
  return compiled;
}
