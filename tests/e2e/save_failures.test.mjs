import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { By } from "selenium-webdriver";
import { appTest, eventually, saveScreenshot } from "./support/app.mjs";
import { canvasReady, goHome, seedWorkflows } from "./support/canvasView.mjs";

const DAMAGED = "wf-1700000000003";
const EMPTY = "wf-1700000000002";
const ARRAY = "wf-1700000000001";

/** The save-failure notice: both its texts begin "本地数据". */
const NOTICE = "[...document.querySelectorAll('[data-sonner-toast]')].find((toast) => toast.textContent.includes('本地数据'))";
const noticeText = (driver) => driver.executeScript(`return ${NOTICE}?.textContent ?? null`);
/** Waits for the save-failure notice to hold the text. */
const noticeNames = (driver, text) => eventually(async () => (await noticeText(driver))?.includes(text), `the notice naming ${text}`);

const view = (driver) => driver.executeScript("return document.querySelector('[data-page=\"app\"]')?.dataset.view ?? null");
const waitForHome = (driver) =>
  eventually(async () => (await view(driver)) === "home" && (await driver.executeScript("return !document.getElementById('splash')")), "the home view");
const card = (driver, id) => driver.findElement(By.css(`[data-section="main"] [data-project="${id}"]`));

async function openFromHome(driver, id) {
  await goHome(driver);
  await waitForHome(driver);
  await card(driver, id).click();
  await canvasReady(driver, id);
}

const canvasFile = (dirs, id) => path.join(dirs.dataFolder, "canvases", id, "canvas.json");

appTest(
  "projects whose canvas files cannot be read are each named by the notice while shown, after an earlier one's notice was closed",
  async ({ driver, dirs }) => {
    await canvasReady(driver, DAMAGED);
    await noticeNames(driver, "项目「损坏」的画布无法读取");
    // The user closes that warning.
    await driver.executeScript(`${NOTICE}.querySelector('[data-close-button]').click()`);
    await eventually(async () => (await noticeText(driver)) === null, "the closed notice to go");

    await openFromHome(driver, EMPTY);
    await noticeNames(driver, "项目「空文件」的画布无法读取");
    // Adding a node there changes nothing on disk; the notice still names the project.
    await driver.executeScript(
      `window.__PARVEL_AUTOMATION__.canvasStore.getState().addNode({ id: "n", type: "text", position: { x: 0, y: 0 }, data: { label: "新", kind: "text", content: "" } })`,
    );
    await saveScreenshot(driver, "save-failure-second-unreadable-canvas");
    assert.ok(!(await noticeText(driver)).includes("损坏"), "the project no longer shown is not named");

    await openFromHome(driver, ARRAY);
    await noticeNames(driver, "项目「数组」的画布无法读取");

    assert.equal(fs.readFileSync(canvasFile(dirs, EMPTY), "utf8"), "");
    assert.equal(fs.readFileSync(canvasFile(dirs, ARRAY), "utf8"), "[1, 2]");
  },
  {
    prepare(dirs) {
      seedWorkflows(dirs, [
        { id: DAMAGED, name: "损坏" },
        { id: EMPTY, name: "空文件" },
        { id: ARRAY, name: "数组" },
      ]);
      fs.writeFileSync(canvasFile(dirs, DAMAGED), '{"data": {"nodes": [');
      fs.writeFileSync(canvasFile(dirs, EMPTY), "");
      fs.writeFileSync(canvasFile(dirs, ARRAY), "[1, 2]");
    },
  },
);

/** Whether this machine lets the test mount a small file system of its own (root, and a kernel that allows it). */
function canMountTmpfs() {
  const probe = fs.mkdtempSync(path.join(os.tmpdir(), "parvel-mount-probe-"));
  try {
    execFileSync("mount", ["-t", "tmpfs", "-o", "size=64k", "tmpfs", probe], { stdio: "ignore" });
    execFileSync("umount", [probe], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  } finally {
    fs.rmSync(probe, { recursive: true, force: true });
  }
}

const FULL = "wf-1700000000000";
const text = { id: "t", type: "text", position: { x: 0, y: 0 }, data: { label: "文本", kind: "text", content: "原文" } };

const readJson = (file) => {
  try {
    return JSON.parse(fs.readFileSync(file, "utf8"));
  } catch {
    return null; // not written yet
  }
};

/** Fills the file system holding the folder to its last byte; answers the filler files. */
function fillUp(folder) {
  const fillers = [];
  for (const size of [1 << 20, 4096, 1]) {
    for (;;) {
      const file = path.join(folder, `filler-${fillers.length}`);
      fillers.push(file);
      try {
        fs.writeFileSync(file, Buffer.alloc(size));
      } catch (error) {
        if (error.code !== "ENOSPC") throw error;
        break;
      }
    }
  }
  return fillers;
}

/** Shows the workflow, fills the disk and changes its text node, until the notice names its canvas file; answers the fillers. */
async function changeOnFullDisk({ driver, dirs }, workflowId, projectName, content) {
  await canvasReady(driver, workflowId);
  const fillers = fillUp(dirs.dataFolder);
  await driver.executeScript(
    `window.__PARVEL_AUTOMATION__.canvasStore.getState().updateNodeData("t", { content: ${JSON.stringify(content)} })`,
  );
  await noticeNames(driver, `项目「${projectName}」的画布无法保存`);
  return fillers;
}

/** The test's options: a data folder on a tmpfs of 1 MB, seeded with the workflows (skipped where none can be mounted). */
const onSmallDataFolder = (workflows) => ({
  skip: canMountTmpfs() ? false : "mounting a small tmpfs for the data folder needs root and a kernel that allows it",
  prepare(dirs) {
    fs.mkdirSync(dirs.dataFolder, { recursive: true, mode: 0o700 });
    execFileSync("mount", ["-t", "tmpfs", "-o", "size=1m,mode=0700", "tmpfs", dirs.dataFolder]);
    seedWorkflows(dirs, workflows);
    return () => execFileSync("umount", ["--lazy", dirs.dataFolder]);
  },
});

appTest(
  "on a full disk every failing file is named; once space is freed the pending changes land on their own, and a project created meanwhile leaves no folder",
  async (app) => {
    const { driver, dirs } = app;
    const fillers = await changeOnFullDisk(app, FULL, "满盘", "满盘时改的");
    await noticeNames(driver, "项目列表（parvel2-workflows.json）无法保存");
    await saveScreenshot(driver, "save-failure-full-disk");

    await goHome(driver);
    await waitForHome(driver);
    await driver.findElement(By.xpath('//button[normalize-space()="＋ 新建项目"]')).click();
    await driver.findElement(By.xpath('//button[normalize-space()="创建"]')).click();
    // The creation's own error, not the notice naming the same kind of failure.
    await eventually(
      () =>
        driver.executeScript(
          "return [...document.querySelectorAll('[data-sonner-toast][data-type=\"error\"]')].some((t) => t.textContent.includes('保存存储失败: canvases/wf-'))",
        ),
      "the creation's failure",
    );

    for (const file of fillers) fs.rmSync(file, { force: true });
    // No further change: the retries alone bring them to disk.
    await eventually(() => readJson(canvasFile(dirs, FULL))?.data?.nodes?.[0]?.data?.content === "满盘时改的", "the edit in canvas.json");
    await eventually(() => readJson(path.join(dirs.dataFolder, "parvel2-workflows.json"))?.index?.[0]?.updatedAt > 10, "the index entry's update");
    await eventually(() => readJson(path.join(dirs.dataFolder, "parvel2-store.json"))?.["last-view"] === "home", "last-view home");
    await eventually(async () => (await noticeText(driver)) === null, "the notice to go");

    const folders = () => fs.readdirSync(path.join(dirs.dataFolder, "canvases"));
    assert.deepEqual(folders(), [FULL]);
    assert.deepEqual(readJson(path.join(dirs.dataFolder, "parvel2-workflows.json")).index.map((entry) => entry.id), [FULL]);
    // Nor does the application's last flush at exit bring one back.
    await app.stop();
    assert.deepEqual(folders(), [FULL]);
  },
  onSmallDataFolder([{ id: FULL, name: "满盘", nodes: [text] }]),
);

const GONE = "wf-1700000000010";
const KEPT = "wf-1700000000011";

appTest(
  "a project deleted while its canvas file waits for space stays deleted: neither the store's retries once space is freed nor the exit flush bring its folder back",
  async (app) => {
    const { driver, dirs } = app;
    const fillers = await changeOnFullDisk(app, GONE, "删掉", "删前改的");

    await goHome(driver);
    await waitForHome(driver);
    await card(driver, GONE).findElement(By.css('[aria-label="更多操作"]')).click();
    await eventually(async () => (await driver.findElements(By.xpath('//*[@role="menuitem" and normalize-space()="删除"]')))[0], "the delete entry").then((item) => item.click());
    await eventually(async () => (await driver.findElements(By.xpath('//*[@role="dialog"]//button[normalize-space()="删除"]')))[0], "the confirmation").then((button) => button.click());
    await eventually(async () => (await driver.findElements(By.css(`[data-project="${GONE}"]`))).length === 0, "the deleted project's card to go");
    const gone = path.join(dirs.dataFolder, "canvases", GONE);
    await eventually(() => !fs.existsSync(gone), "the deleted project's folder to go");

    for (const file of fillers) fs.rmSync(file, { force: true });
    // The page's own retries land, the deletion among them; the store's would have by then too.
    await eventually(() => readJson(path.join(dirs.dataFolder, "parvel2-workflows.json"))?.index?.map((entry) => entry.id).join() === KEPT, "the index without it");
    await eventually(() => readJson(path.join(dirs.dataFolder, "parvel2-store.json"))?.["last-view"] === "home", "last-view home");
    await app.stop();
    assert.deepEqual(fs.readdirSync(path.join(dirs.dataFolder, "canvases")), [KEPT]);
  },
  onSmallDataFolder([
    { id: GONE, name: "删掉", nodes: [text] },
    { id: KEPT, name: "留下" },
  ]),
);

const SETTINGS = "wf-1700000000020";

appTest(
  "an AI save on a full disk is shown saved and waiting for the file, and once space is freed it lands on its own, as the screen said",
  async ({ driver, dirs }) => {
    await canvasReady(driver, SETTINGS);
    await goHome(driver);
    await waitForHome(driver);
    await driver.findElement(By.css('.home-button[title="设置"]')).click();
    await eventually(async () => (await driver.findElements(By.css(".settings-tab[data-tab='ai']"))).length === 1, "the settings screen");
    await driver.findElement(By.css(".settings-tab[data-tab='ai']")).click();
    const model = driver.findElement(By.css('.settings-screen [aria-label="默认模型"]'));
    await model.sendKeys("-saved-on-a-full-disk");

    const fillers = fillUp(dirs.dataFolder);
    await driver.findElement(By.xpath('//div[contains(@class,"settings-savebar")]//button[normalize-space()="保存"]')).click();
    const pageText = () => driver.executeScript("return document.body.innerText");
    await eventually(async () => /已保存，尚未写入磁盘，正在自动重试…/.test(await pageText()), "the save bar waiting for the file");
    assert.match(await pageText(), /设置未能写入磁盘：.*改动已保留，会自动重试写入/);
    await saveScreenshot(driver, "save-failure-ai-settings-waiting");

    for (const file of fillers) fs.rmSync(file, { force: true });
    const stored = () => readJson(path.join(dirs.dataFolder, "parvel2-store.json"))?.settings?.ai?.model;
    await eventually(() => stored() === "deepseek-chat-saved-on-a-full-disk", "the edit in the store file");
    await eventually(async () => !/尚未写入磁盘/.test(await pageText()) && /设置已保存/.test(await pageText()), "the landing told");
    await saveScreenshot(driver, "save-failure-ai-settings-landed");
  },
  onSmallDataFolder([{ id: SETTINGS, name: "设置", nodes: [text] }]),
);
