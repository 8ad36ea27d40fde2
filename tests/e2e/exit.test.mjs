import assert from "node:assert/strict";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import { appTest, eventually } from "./support/app.mjs";

const FAKE_AGENT = path.join(process.env.PARVEL_BUILD_DIR ?? "build", "fakes", "agent", "parvel-agent");
let listener;

appTest(
  "exit with an installed agent listening on its port runs its --shutdown",
  async ({ driver, dirs }) => {
    await driver.close();  // the last window: the application ends and runs its exit handler
    const record = path.join(dirs.root, "agent-runs.jsonl");
    const text = await eventually(() => fs.existsSync(record) && fs.readFileSync(record, "utf8"), "the shutdown run");
    const run = JSON.parse(text.trim().split("\n")[0]);
    assert.deepEqual(run.argv.slice(1), ["--shutdown"]);
    assert.equal(run.cwd, path.join(dirs.dataFolder, "agent", "app-1.0.0"));
    assert.equal(run.env.PARVEL_AGENT_HOME, path.join(dirs.dataFolder, "agent", "home"));
    listener.close();
  },
  {
    async prepare(dirs) {
      const app = path.join(dirs.dataFolder, "agent", "app-1.0.0");
      fs.mkdirSync(app, { recursive: true });
      fs.copyFileSync(FAKE_AGENT, path.join(app, "parvel-agent"));
      fs.chmodSync(path.join(app, "parvel-agent"), 0o755);
      fs.writeFileSync(
        path.join(dirs.dataFolder, "agent", "current.json"),
        JSON.stringify({ version: "1.0.0", dir: "app-1.0.0", installed_at_ms: 1 }),
      );
      // An agent service this instance did not start, answering on the agent port.
      listener = net.createServer((socket) => socket.destroy());
      await new Promise((resolve, reject) => listener.once("error", reject).listen(8787, "127.0.0.1", resolve));
    },
  },
);
