// The agent end of the benchmark: a WebSocket service on the application's agent port that the page
// connects to, and that sends tool calls and times their answers.
import { createRequire } from "node:module";

// The end-to-end harness's packages hold a WebSocket server (installed with the WebDriver client).
const require = createRequire(new URL("../../tests/e2e/package.json", import.meta.url));
const { WebSocketServer } = require("ws");

export async function startBenchAgent(port) {
  const server = new WebSocketServer({ host: "127.0.0.1", port, path: "/agent" });
  await new Promise((resolve, reject) => server.once("listening", resolve).once("error", reject));
  let page = null;
  let connected;
  const pageConnected = new Promise((resolve) => (connected = resolve));
  const waiting = new Map();
  server.on("connection", (socket) => {
    socket.on("message", (data) => {
      const at = performance.now();
      const message = JSON.parse(String(data));
      if (message.type === "session_started") {
        page = socket;
        connected(message.session_id);
      }
      const answer = waiting.get(message.tool_call_id);
      if (answer) answer(message, at);
    });
  });

  /** Sends the calls at once; answers when every one was answered, with the time from the first send to the last answer. */
  async function burst(calls) {
    if (!page) throw new Error("no page connected");
    const answers = calls.map(
      (call, i) =>
        new Promise((resolve) => {
          waiting.set(`bench-${i}`, (message, at) => {
            waiting.delete(`bench-${i}`);
            resolve({ message, at });
          });
        }),
    );
    const start = performance.now();
    calls.forEach(([name, args], i) => page.send(JSON.stringify({ type: "tool_started", session_id: "", tool_call_id: `bench-${i}`, tool_name: name, args })));
    const answered = await Promise.all(answers);
    return { ms: Math.max(...answered.map(({ at }) => at)) - start, answers: answered.map(({ message }) => message) };
  }

  const close = () => {
    for (const client of server.clients) client.terminate();
    return new Promise((resolve) => server.close(resolve));
  };
  return { pageConnected, burst, close };
}
