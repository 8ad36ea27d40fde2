import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import { agentRuns, installFakeAgent } from "./support/agent.mjs";
import { APP, appEnv, appTest, call, eventually, running, stopped, WAIT_LIMIT_MS } from "./support/app.mjs";
import { clientWindows } from "./support/windows.mjs";

let listener;

appTest(
  "exit with an installed agent listening on its port runs its --shutdown",
  async ({ driver, dirs }) => {
    await driver.close();  // the last window: the application ends and runs its exit handler
    const [run] = await eventually(() => agentRuns(dirs).length > 0 && agentRuns(dirs), "the shutdown run");
    assert.deepEqual(run.argv.slice(1), ["--shutdown"]);
    assert.equal(run.cwd, path.join(dirs.dataFolder, "agent", "app-1.0.0"));
    assert.equal(run.env.PARVEL_AGENT_HOME, path.join(dirs.dataFolder, "agent", "home"));
    listener.close();
  },
  {
    async prepare(dirs) {
      installFakeAgent(dirs);
      // An agent service this instance did not start, answering on the agent port.
      listener = net.createServer((socket) => socket.destroy());
      await new Promise((resolve, reject) => listener.once("error", reject).listen(dirs.agentPort, "127.0.0.1", resolve));
    },
  },
);

const json = (answer) => {
  assert.equal(answer.status, 200, answer.text);
  return JSON.parse(answer.text);
};

/** Starts the stand-in agent through the page; answers its process id. */
async function startAgent(driver, dirs) {
  assert.equal(json(await call(driver, "parvel_agent_start", { apiKey: "key", baseUrl: "", model: "" })), "started");
  const service = agentRuns(dirs).find((run) => !run.argv.includes("--shutdown"));
  assert.ok(running(service.pid));
  return service.pid;
}

/** Sets a key of parvel2-store.json through the page's bridge; the store writes it later. */
async function setStoreValue(driver, key, value) {
  const rid = json(await call(driver, "plugin:store|load", { path: "parvel2-store.json", autoSave: true }));
  json(await call(driver, "plugin:store|set", { rid, key, value }));
}

const storedValue = (dirs, key) => {
  try {
    return JSON.parse(fs.readFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), "utf8"))[key];
  } catch {
    return undefined;
  }
};

for (const signal of ["SIGTERM", "SIGINT", "SIGHUP"]) {
  appTest(
    `${signal} ends the application through its exit: stores written, agent stopped`,
    async (app) => {
      const { driver, dirs } = app;
      const agent = await startAgent(driver, dirs);
      const pid = app.pid();
      assert.ok(pid, "the application's process");
      // The signal comes well inside the store's write delay: only the exit writes the value.
      await setStoreValue(driver, "e2e-signal", signal);
      process.kill(pid, signal);
      await eventually(() => !running(pid), "the application to end");
      assert.equal(storedValue(dirs, "e2e-signal"), signal);
      assert.ok(!running(agent), "the agent stand-in is still running");
    },
    { prepare: installFakeAgent },
  );
}

appTest(
  "a second signal ends an exit that takes long at once",
  async (app) => {
    const { driver, dirs } = app;
    const agent = await startAgent(driver, dirs);
    const pid = app.pid();
    process.kill(pid, "SIGTERM");
    // The exit now gives the agent's shutdown run its four seconds and kills it once they are
    // over. The run hangs and stops the application inside that wait, so that it cannot reach
    // its end however slow this test is; the second signal must end it without its running on.
    const shutdown = await eventually(
      () => agentRuns(dirs).find((run) => run.argv.includes("--shutdown")),
      "the shutdown run",
    );
    await eventually(() => stopped(pid), "the application stopped inside its exit");
    process.kill(pid, "SIGTERM");
    try {
      process.kill(pid, "SIGCONT");
    } catch (error) {
      if (error.code !== "ESRCH") throw error;
    }
    await eventually(() => !running(pid), "the application to end");
    // Had the exit run on to its end, it would have killed the shutdown run first.
    assert.ok(running(shutdown.pid), "the application ended only after its exit had ended the shutdown run");
    await eventually(() => !running(agent), "the agent stand-in to end");
    for (const run of agentRuns(dirs)) if (running(run.pid)) process.kill(run.pid, "SIGKILL");
  },
  { prepare: installFakeAgent, env: { FAKE_AGENT_SHUTDOWN: "freeze" } },
);

appTest(
  "the agent ends with the application even when the application is killed",
  async (app) => {
    const { driver, dirs } = app;
    const agent = await startAgent(driver, dirs);
    process.kill(app.pid(), "SIGKILL");
    await eventually(() => !running(agent), "the agent stand-in to end");
  },
  { prepare: installFakeAgent },
);

/** Launches the program once more on the same data folder, with another runtime folder. */
async function launchAgain(dirs) {
  const runtime = path.join(dirs.root, "other-run");
  fs.mkdirSync(runtime, { recursive: true, mode: 0o700 });
  const second = spawn(APP, ["--from-second-launch"], {
    env: { ...appEnv(dirs), XDG_RUNTIME_DIR: runtime },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let stderr = "";
  second.stderr.on("data", (chunk) => (stderr += chunk));
  const code = await new Promise((resolve) => {
    const timer = setTimeout(() => {
      second.kill("SIGKILL");
      resolve(`still running after ${WAIT_LIMIT_MS} ms`);
    }, WAIT_LIMIT_MS);
    second.once("exit", (exitCode) => {
      clearTimeout(timer);
      resolve(exitCode);
    });
  });
  return { code, stderr };
}

const mainWindow = () => clientWindows().find((w) => w.name === "Parvel 2");

appTest("a second launch with another runtime folder hands over, and leaves a minimised main window minimised", async ({ driver, dirs }) => {
  await eventually(() => mainWindow()?.mapped, "the main window to show");
  json(await call(driver, "plugin:window|minimize"));
  await eventually(() => mainWindow() && !mainWindow().mapped, "the main window to minimise");
  const second = await launchAgain(dirs);
  assert.equal(second.code, 0, second.stderr);
  assert.doesNotMatch(second.stderr, /single-instance/);
  // The running instance takes one launch at a time and confirms it before acting on it: once it
  // has confirmed a further launch, it has dealt with the second one's focus request.
  const third = await launchAgain(dirs);
  assert.equal(third.code, 0, third.stderr);
  assert.equal(mainWindow().mapped, false);
});

/** An X display number that nothing uses now (above the ones the shared display script takes). */
function freeDisplay() {
  for (let n = 200; n < 260; n++) {
    if (!fs.existsSync(`/tmp/.X${n}-lock`) && !fs.existsSync(`/tmp/.X11-unix/X${n}`)) return `:${n}`;
  }
  throw new Error("no free X display");
}

const doomedDisplay = freeDisplay();
let doomedServer;

appTest(
  "losing the display ends the application through its exit: stores written, agent stopped",
  async (app) => {
    const { driver, dirs } = app;
    try {
      const agent = await startAgent(driver, dirs);
      const pid = app.pid();
      await setStoreValue(driver, "e2e-display", "lost");
      doomedServer.kill("SIGKILL");
      await eventually(() => !running(pid), "the application to end");
      assert.equal(storedValue(dirs, "e2e-display"), "lost");
      assert.ok(!running(agent), "the agent stand-in is still running");
    } finally {
      doomedServer.kill("SIGKILL");
    }
  },
  {
    // The application runs on an X server of its own, which the test kills.
    env: { DISPLAY: doomedDisplay },
    async prepare(dirs) {
      installFakeAgent(dirs);
      doomedServer = spawn("Xvfb", [doomedDisplay, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], {
        stdio: "ignore",
      });
      await eventually(() => fs.existsSync(`/tmp/.X11-unix/X${doomedDisplay.slice(1)}`), "the X server");
    },
  },
);
