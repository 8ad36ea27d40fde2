// Starts the backend stand-in (tests/fakes/backend-service) as a process of its own on a loopback
// port, and offers its control path. Hand `base` to the application as PARVEL_TEST_BACKEND_BASE,
// or give a test a stand-in of its own with `appTest(name, body, withOwnBackend(options))`.
import { spawn } from "node:child_process";
import { once } from "node:events";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { WAIT_LIMIT_MS } from "./app.mjs";

const SERVER = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../fakes/backend-service/server.mjs");

export async function startBackend() {
  const child = spawn(process.execPath, [SERVER, "--port", "0"], { stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  child.stdout.setEncoding("utf8");
  child.stderr.setEncoding("utf8");
  child.stderr.on("data", (chunk) => (output += chunk));
  const exited = once(child, "exit");
  const base = await new Promise((resolve, reject) => {
    const limit = setTimeout(() => reject(new Error(`the backend stand-in did not start:\n${output}`)), WAIT_LIMIT_MS);
    let first = "";
    child.stdout.on("data", (chunk) => {
      output += chunk;
      first += chunk;
      if (first.includes("\n")) {
        clearTimeout(limit);
        resolve(first.split("\n")[0]);
      }
    });
    exited.then(() => reject(new Error(`the backend stand-in ended:\n${output}`)));
  });
  return {
    base,
    /** What it printed: the base address, then one line per request. */
    output: () => output,
    /** A call on its control path: `control("tasks")`, `control("outcome", "PUT", {...})`. */
    async control(target, method = "GET", body) {
      const response = await fetch(`${base}/__control/${target}`, {
        method,
        headers: body === undefined ? {} : { "Content-Type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const text = await response.text();
      if (!response.ok) throw new Error(`control ${method} ${target}: ${response.status} ${text}`);
      return text ? JSON.parse(text) : null;
    },
    async stop() {
      if (child.exitCode === null) child.kill("SIGTERM");
      await exited;
    },
  };
}

/**
 * appTest options that start a stand-in for the test (`dirs.backend`, stopped after the
 * application) and point the application at it, besides the given options.
 */
export function withOwnBackend({ prepare, env, ...options } = {}) {
  return {
    ...options,
    async prepare(dirs) {
      dirs.backend = await startBackend();
      const undo = await prepare?.(dirs);
      return async () => {
        if (typeof undo === "function") await undo();
        await dirs.backend.stop();
      };
    },
    env: (dirs) => ({ ...(typeof env === "function" ? env(dirs) : env), PARVEL_TEST_BACKEND_BASE: dirs.backend.base }),
  };
}
