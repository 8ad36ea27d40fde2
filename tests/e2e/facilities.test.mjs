import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { appPids, appTest, call, clickNewLink, eventually, launchRecorder } from "./support/app.mjs";

// The stand-in default-program launcher records its calls; scripted dialogs answer in order.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "parvel-e2e-facilities-"));
const dialogScript = path.join(scratch, "dialogs.jsonl");
const { env: launcherEnv, launches, forget: forgetLaunches } = launchRecorder(scratch);
const env = { ...launcherEnv, PARVEL_TEST_DIALOG_SCRIPT: dialogScript };

appTest(
  "the opener hands web addresses and paths to the default program, and nothing else",
  async ({ driver, dirs }) => {
    forgetLaunches();
    assert.equal((await call(driver, "plugin:opener|open_url", { url: "https://example.com/a?b=1" })).text, "null");
    const file = await call(driver, "plugin:opener|open_url", { url: "file:///etc/passwd" });
    assert.equal(file.status, 400);
    assert.equal(file.text, "不允许打开此地址: file:///etc/passwd");
    assert.equal((await call(driver, "plugin:opener|open_path", { path: dirs.dataFolder })).text, "null");
    // A page cannot name the program that opens a path.
    const withShell = await call(driver, "plugin:opener|open_path", { path: dirs.dataFolder, with: "sh" });
    assert.equal(withShell.status, 400);
    assert.equal(withShell.text, "不允许指定打开程序: sh");
    await eventually(() => launches().length === 2, "two launches");
    assert.deepEqual(launches().sort(), [["https://example.com/a?b=1"], [dirs.dataFolder]].sort());

    // A link meant for a new window, and a link the user follows in place: both leave the view alone.
    await driver.executeScript(`
      const link = document.createElement("a");
      link.href = "https://example.com/new";
      link.target = "_blank";
      link.textContent = "new";
      document.body.appendChild(link);
      link.click();`);
    await clickNewLink(driver, "http://example.com/in-place");
    await eventually(() => launches().length === 4, "the links to reach the default program");
    assert.deepEqual(launches().slice(2).sort(), [["http://example.com/in-place"], ["https://example.com/new"]]);
    assert.match(await driver.executeScript("return location.href"), /^app:\/\/localhost\//);
  },
  { env },
);

appTest(
  "dialogs answer the page, alert and confirm included",
  async ({ driver }) => {
    fs.rmSync(`${dialogScript}.requests`, { force: true });
    fs.writeFileSync(dialogScript, ['"/media/a.mp4"', '["/m/1.png","/m/2.png"]', "null", "true", "0"].join("\n") + "\n");
    const open = await call(driver, "plugin:dialog|open", {
      options: { title: "上传", filters: [{ name: "视频", extensions: ["mp4"] }] },
    });
    assert.equal(JSON.parse(open.text), "/media/a.mp4");
    assert.deepEqual(JSON.parse((await call(driver, "plugin:dialog|open", { options: { multiple: true } })).text), [
      "/m/1.png",
      "/m/2.png",
    ]);
    assert.equal(JSON.parse((await call(driver, "plugin:dialog|save", { options: { defaultPath: "a.json" } })).text), null);
    assert.equal(await driver.executeAsyncScript("const done = arguments[0]; window.confirm('sure?').then(done);"), true);
    await driver.executeScript("window.alert('done')");
    const requests = await eventually(() => {
      const text = fs.existsSync(`${dialogScript}.requests`) ? fs.readFileSync(`${dialogScript}.requests`, "utf8") : "";
      const lines = text.trim().split("\n").filter(Boolean);
      return lines.length === 5 && lines.map((l) => JSON.parse(l));
    }, "five dialogs");
    assert.deepEqual(
      requests.map((r) => [r.kind, r.owner]),
      [["open", "main"], ["open", "main"], ["save", "main"], ["confirm", "main"], ["message", "main"]],
    );
    assert.deepEqual(requests[0].options.filters, [{ name: "视频", extensions: ["mp4"] }]);
    assert.equal(requests[3].options.message, "sure?");
    assert.equal(requests[4].options.message, "done");
  },
  { env },
);

appTest(
  "restart ends the application and starts the installed executable once it has ended",
  async (app) => {
    const { driver, dirs } = app;
    const before = appPids(dirs);
    assert.equal(before.length, 1);
    await call(driver, "plugin:process|restart").catch(() => {});
    const relaunched = await eventually(() => {
      const now = appPids(dirs);
      return now.length === 1 && now[0] !== before[0] && now[0];
    }, "a new instance in place of the old one");
    process.kill(relaunched, "SIGTERM");
    await eventually(() => appPids(dirs).length === 0, "the new instance to end");
  },
  { env },
);
