// The stand-in agent service on its own: what the agent end-to-end tests rely on it for.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import WebSocket from "ws";
import { BUILD_DIR, eventually, freePort } from "./support/app.mjs";

const STAND_IN = path.join(BUILD_DIR, "fakes", "agent", "parvel-agent");

async function startStandIn() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "parvel-agent-"));
  const port = await freePort();
  const frames = path.join(root, "frames.jsonl");
  const child = spawn(STAND_IN, [], { env: { ...process.env, PORT: String(port), FAKE_AGENT_FRAMES: frames }, stdio: "ignore" });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const url = `ws://127.0.0.1:${port}/agent`;
  await eventually(() => connect(url).then((socket) => (socket.close(), true), () => false), "the stand-in listening");
  return {
    url,
    exited,
    received: () => (fs.existsSync(frames) ? fs.readFileSync(frames, "utf8").split("\n").filter(Boolean) : []),
    stop: () => (child.kill(), fs.rmSync(root, { recursive: true, force: true })),
  };
}

function connect(url) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(url);
    socket.inbox = [];
    socket.on("message", (data) => socket.inbox.push(String(data)));
    socket.once("open", () => resolve(socket));
    socket.once("error", reject);
  });
}

const user = (session, content) => JSON.stringify({ type: "user", session_id: session, message: { id: "msg-1", role: "user", content } });
const parsed = (socket) => socket.inbox.map((text) => JSON.parse(text));

test("the stand-in agent answers chat scripts on several connections and records every frame", async () => {
  const agent = await startStandIn();
  try {
    const [a, b] = await Promise.all([connect(agent.url), connect(agent.url)]);
    a.send(user("wf-a", "你好"));
    await eventually(() => a.inbox.length === 3, "the plain reply");
    const [running, reply, done] = a.inbox;
    assert.match(running, /^\{"type":"task","run_id":"run-\d+","status":"running"/);
    assert.equal(JSON.parse(reply).message.content[0].text, "收到：你好");
    assert.deepEqual(Object.keys(JSON.parse(reply)), ["type", "session_id", "message", "timestamp"]);
    assert.equal(JSON.parse(done).status, "completed");

    b.send(user("wf-b", "/wait"));
    b.send(user("wf-b", '/tool get_node_content {"node_ids":["n1"]}'));
    await eventually(() => b.inbox.length === 3, "the wait and the tool call");
    const [waiting, , call] = parsed(b);
    assert.deepEqual(Object.keys(call), ["type", "session_id", "tool_call_id", "tool_name", "args"]);
    assert.deepEqual([call.tool_name, call.args], ["get_node_content", { node_ids: ["n1"] }]);
    const answer = JSON.stringify({ type: "tool_completed", session_id: "wf-b", tool_call_id: call.tool_call_id, result: [] });
    b.send(answer);
    b.send(JSON.stringify({ type: "user_cancel", session_id: "wf-b", run_id: waiting.run_id }));
    await eventually(() => b.inbox.length === 6, "the echo and the cancellation");
    assert.deepEqual(
      parsed(b).slice(3).map((m) => m.message?.content[0].text ?? m.status),
      [answer, "completed", "cancelled"],
    );

    a.send(user("wf-a", "/link https://example.com/x"));
    await eventually(() => a.inbox.length === 6, "the link reply");
    assert.match(JSON.parse(a.inbox[4]).message.content[0].text, /\(https:\/\/example\.com\/x\)/);

    const closed = Promise.all([a, b].map((socket) => new Promise((resolve) => socket.once("close", resolve))));
    a.send(user("wf-a", "/exit"));
    await closed;
    assert.equal(await agent.exited, 0);
    assert.equal(agent.received().length, 7);
    assert.equal(agent.received()[0], user("wf-a", "你好"));
  } finally {
    agent.stop();
  }
});
