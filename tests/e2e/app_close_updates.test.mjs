import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { after } from "node:test";
import { By } from "selenium-webdriver";
import { afterPageDelay, AGENT_PANEL_HIDDEN, appTest, closingInput, eventually, screenshotWhenPainted, splashGone } from "./support/app.mjs";
import { canvasReady } from "./support/canvasView.mjs";
import { openWorkflowWindowPage, pageStarted, switchToLabel } from "./support/windows.mjs";

const WF = "wf-1700000000000";
/** The page checks for an update this long after it has started. */
const AUTO_CHECK_DELAY_MS = 5000;

const readJson = (file) => {
  try {
    return JSON.parse(fs.readFileSync(file, "utf8"));
  } catch {
    return null; // not written yet
  }
};

function seedWorkflow(dirs, store = {}) {
  const folder = path.join(dirs.dataFolder, "canvases", WF);
  fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
  const text = { id: "t", type: "text", position: { x: 0, y: 0 }, data: { label: "文本", kind: "text", content: "原文" } };
  fs.writeFileSync(path.join(folder, "canvas.json"), JSON.stringify({ data: { nodes: [text], edges: [] } }));
  const index = [{ id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1 }];
  fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-workflows.json"), JSON.stringify({ index }));
  fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), JSON.stringify({ ...store, settings: { ...AGENT_PANEL_HIDDEN.settings, ...store.settings } }));
}

/** The shell's close request, as the window's own close button or Alt+F4 make it; not awaited. */
const REQUEST_CLOSE = `window.__PARVEL__.send("plugin:window|close", "application/json", "{}");`;

appTest(
  "a rename made just before the window closes is in the workflow index file",
  async ({ driver, dirs }) => {
    await pageStarted(driver);
    await driver.executeScript(`
      const page = window.__PARVEL_AUTOMATION__;
      page.setWorkflowIndex(page.getWorkflowIndex().map((entry) => ({ ...entry, name: "改名后" })));
      ${REQUEST_CLOSE}`);
    const file = path.join(dirs.dataFolder, "parvel2-workflows.json");
    await eventually(() => readJson(file)?.index?.[0]?.name === "改名后", "the new name in the index file");
  },
  // The home view: no canvas, so no question.
  { prepare: (dirs) => seedWorkflow(dirs, { "last-view": "home" }) },
);

appTest(
  "closing a canvas window within 800 ms of an edit asks first, and the edit reaches its canvas file",
  async ({ driver, dirs }) => {
    await openWorkflowWindowPage(driver, WF);
    // A user edits what the canvas shows: wait until the view is ready and the splash gone, or the
    // splash still covers the dialog on a busy machine.
    await canvasReady(driver, WF);
    await driver.executeScript(`
      window.__PARVEL_AUTOMATION__.canvasStore.getState().updateNodeData("t", { content: "关前改的" });
      ${REQUEST_CLOSE}`);

    const dialog = await eventually(async () => (await driver.findElements(By.css('[role="dialog"]')))[0], "the close dialog");
    assert.equal(await dialog.findElement(By.css(".confirm-dialog__title")).getText(), "确定关闭窗口?");
    assert.equal(await dialog.findElement(By.css(".confirm-dialog__message")).getText(), "当前没有正在运行的任务。");
    await screenshotWhenPainted(driver, "close-dialog");
    await closingInput(dialog.findElement(By.xpath('.//button[normalize-space()="关闭"]')).click());

    const file = path.join(dirs.dataFolder, "canvases", WF, "canvas.json");
    await eventually(() => readJson(file)?.data?.nodes?.[0]?.data?.content === "关前改的", "the edit in canvas.json");
    await switchToLabel(driver, "main");
    await eventually(async () => (await driver.getAllWindowHandles()).length === 1, "the workflow window gone");
  },
  { prepare: (dirs) => seedWorkflow(dirs) },
);

/** The update endpoint's stand-in: offers 9.9.9 and records when each request came. */
async function standInUpdateServer() {
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push(Date.now());
    const manifest = {
      version: "9.9.9",
      notes: "本次更新带来：\n- 更快的画布\n- 修复若干问题\n\n感谢使用",
      pub_date: "2026-11-20T11:21:45Z",
      // Never fetched: no test here installs.
      platforms: { "linux-x86_64": { url: `http://127.0.0.1:${server.address().port}/none.tar.gz`, signature: "none" } },
    };
    response.writeHead(200, { "Content-Type": "application/json" });
    response.end(JSON.stringify(manifest));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const endpoint = `http://127.0.0.1:${server.address().port}/api/app/version`;
  return { endpoint, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}

const updates = await standInUpdateServer();
const noChecks = await standInUpdateServer();
after(() => Promise.all([updates.close(), noChecks.close()]));

const promptTitle = (driver) =>
  driver.executeScript("return document.querySelector('.update-prompt .confirm-dialog__title')?.textContent ?? null");

appTest(
  "the update prompt appears 5 s after start with the offered version and its notes",
  async ({ driver }) => {
    await pageStarted(driver);
    assert.deepEqual(await driver.executeScript("return window.__PARVEL_TEST_OVERRIDES__"), { updaterEndpoint: updates.endpoint });
    const pageStart = await driver.executeScript("return performance.timeOrigin");
    await eventually(async () => (await promptTitle(driver)) === "发现新版本 9.9.9", "the update prompt");
    assert.equal(updates.requests.length, 1);
    assert.ok(updates.requests[0] - pageStart >= AUTO_CHECK_DELAY_MS, `checked ${updates.requests[0] - pageStart} ms after the page started`);
    const lines = await driver.findElements(By.css(".update-prompt .release-notes p, .update-prompt .release-notes li"));
    assert.deepEqual(await Promise.all(lines.map((line) => line.getText())), ["本次更新带来：", "更快的画布", "修复若干问题", "感谢使用"]);
    await screenshotWhenPainted(driver, "update-prompt");

    await driver.findElement(By.xpath('//button[normalize-space()="查看详情"]')).click();
    await eventually(() => driver.executeScript("return !!document.querySelector('.about-panel')"), "the About panel");
    assert.equal(await promptTitle(driver), null);
    await driver.findElement(By.xpath('//button[normalize-space()="检查更新"]')).click();
    await eventually(
      () => driver.executeScript("return document.querySelector('.about-update__status')?.textContent.startsWith('发现新版本 9.9.9')"),
      "the About panel's check",
    );
    await screenshotWhenPainted(driver, "about-panel");
  },
  { prepare: (dirs) => seedWorkflow(dirs), env: { PARVEL_TEST_UPDATER_ENDPOINT: updates.endpoint } },
);

appTest(
  "with automatic checks off no request reaches the update endpoint",
  async ({ driver }) => {
    await pageStarted(driver);
    // The window's checks start once the page is drawn; a check planned then would go out first.
    await splashGone(driver);
    await afterPageDelay(driver, AUTO_CHECK_DELAY_MS);
    assert.equal(noChecks.requests.length, 0);
    assert.equal(await promptTitle(driver), null);
  },
  {
    prepare: (dirs) => seedWorkflow(dirs, { settings: { update: { autoCheck: false, notify: true } } }),
    env: { PARVEL_TEST_UPDATER_ENDPOINT: noChecks.endpoint },
  },
);
