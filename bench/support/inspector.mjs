// The application with WebKit's remote inspector on: started directly (not under WebDriver, whose
// own inspector connection the HTTP inspector server would replace) on the current X display, and
// spoken to over the inspector's WebSocket. The page target answers through the Target domain.
// Needs node's WebSocket (node 20: --experimental-websocket) and the developer-extras preload that
// bench/support/timeline_bench.sh builds.
import { spawn } from "node:child_process";
import { APP, appEnv, freePort } from "../../tests/e2e/support/app.mjs";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function pageSocketPath(port, limitMs) {
  const until = Date.now() + limitMs;
  for (;;) {
    try {
      const list = await (await fetch(`http://127.0.0.1:${port}/`)).text();
      const path = list.match(/\/socket\/\d+\/\d+\/WebPage/)?.[0];
      if (path) return path;
    } catch {
      // not listening yet
    }
    if (Date.now() > until) throw new Error("the inspector lists no page");
    await sleep(200);
  }
}

/**
 * Starts the application on the data folders `dirs` and connects to its page. Answers
 * `{ send(method, params), evaluate(expression), on(method, listener), stop() }`.
 */
export async function launchInspected(dirs, { preload }) {
  const port = await freePort();
  const child = spawn(APP, [], {
    env: { ...appEnv(dirs), WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}`, LD_PRELOAD: preload },
    stdio: ["ignore", "ignore", "inherit"],
  });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const socket = new WebSocket(`ws://127.0.0.1:${port}${await pageSocketPath(port, 30000)}`);
  const listeners = new Map();
  const pending = new Map();
  let nextId = 1;
  let targetId = null;
  const targetKnown = new Promise((resolve) => listeners.set("Target.targetCreated", [({ targetInfo }) => resolve((targetId = targetInfo.targetId))]));

  const dispatch = (message) => {
    if (message.id && pending.has(message.id)) {
      const { resolve, reject } = pending.get(message.id);
      pending.delete(message.id);
      if (message.error) reject(new Error(message.error.message));
      else resolve(message.result);
      return;
    }
    for (const listener of listeners.get(message.method) ?? []) listener(message.params);
  };
  socket.onmessage = ({ data }) => {
    const message = JSON.parse(data);
    if (message.method === "Target.dispatchMessageFromTarget") dispatch(JSON.parse(message.params.message));
    else if (!message.id) dispatch(message);
  };
  await new Promise((resolve, reject) => {
    socket.onopen = resolve;
    socket.onerror = () => reject(new Error("the inspector's socket failed"));
  });
  await targetKnown;

  const send = (method, params = {}) =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      const message = JSON.stringify({ id, method, params });
      socket.send(JSON.stringify({ id, method: "Target.sendMessageToTarget", params: { targetId, message } }));
    });

  return {
    send,
    on(method, listener) {
      listeners.set(method, [...(listeners.get(method) ?? []), listener]);
    },
    /** The value of an expression in the page. */
    async evaluate(expression) {
      const { result, wasThrown } = await send("Runtime.evaluate", { expression, returnByValue: true });
      if (wasThrown) throw new Error(`in the page: ${result.description ?? result.value}`);
      return result.value;
    },
    async stop() {
      socket.close();
      child.kill();
      await exited;
    },
  };
}
