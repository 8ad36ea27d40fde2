import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { By, Key } from "selenium-webdriver";
import { AGENT_PANEL_HIDDEN, appTest, closingInput, eventually, launch, saveScreenshot } from "./support/app.mjs";
import { canvasReady, goHome } from "./support/canvasView.mjs";
import { activeWindowName, clientWindows, switchToLabel, windowLabels } from "./support/windows.mjs";

const A = "wf-1700000000000";
const B = "wf-1600000000000";
/** An id no workflow folder can have, as a hand-edited list may hold. */
const ODD_ID = "项目 1";

const readJson = (file) => {
  try {
    return JSON.parse(fs.readFileSync(file, "utf8"));
  } catch {
    return null; // not written yet
  }
};

const storedIndex = (dirs) => readJson(path.join(dirs.dataFolder, "parvel2-workflows.json"))?.index ?? [];

/** Two projects on disk (B holds one text node), the main window last left on the home view. */
function seedProjects(dirs) {
  const text = { id: "t", type: "text", position: { x: 0, y: 0 }, data: { label: "文本", kind: "text", content: "原文" } };
  for (const [id, nodes] of [[A, []], [B, [text]]]) {
    fs.mkdirSync(path.join(dirs.dataFolder, "canvases", id), { recursive: true, mode: 0o700 });
    fs.writeFileSync(path.join(dirs.dataFolder, "canvases", id, "canvas.json"), JSON.stringify({ data: { nodes, edges: [] } }));
  }
  const index = [
    { id: A, name: "甲项目", createdAt: 1, updatedAt: 2 },
    { id: B, name: "乙项目", createdAt: 1, updatedAt: 1 },
  ];
  fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-workflows.json"), JSON.stringify({ index }));
  fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), JSON.stringify({ "last-view": "home", ...AGENT_PANEL_HIDDEN }));
}

const view = (driver) => driver.executeScript("return document.querySelector('[data-page=\"app\"]')?.dataset.view ?? null");
/** The view is shown and the splash has gone, so clicks reach the page. */
const waitForView = (driver, wanted) =>
  eventually(
    async () => (await view(driver)) === wanted && (await driver.executeScript("return !document.getElementById('splash')")),
    `the ${wanted} view`,
  );
const titleBarName = (driver) => driver.executeScript("return document.querySelector('.title-bar__name').textContent");
const card = (driver, id) => driver.findElement(By.css(`[data-section="main"] [data-project="${id}"]`));
// Read in the page in one step: a card going while the driver makes handles for what it found
// would fail the driver's search as stale.
const hasCard = (driver, id) =>
  driver.executeScript(`return !!document.querySelector('[data-section="main"] [data-project="' + arguments[0] + '"]')`, id);
const toastTexts = (driver) =>
  driver.executeScript("return [...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.textContent)");

async function cardMenu(driver, id, entry) {
  await card(driver, id).findElement(By.css('[aria-label="更多操作"]')).click();
  await driver.findElement(By.xpath(`//*[@role="menu"]//button[normalize-space()="${entry}"]`)).click();
}

appTest("a fresh start opens 工作流 1 on the canvas; after going home a restart opens the home view", async (app) => {
  const { driver, dirs } = app;
  await waitForView(driver, "canvas");
  assert.equal(await titleBarName(driver), "工作流 1");
  const [first] = storedIndex(dirs);
  assert.equal(first.name, "工作流 1");
  assert.ok(fs.existsSync(path.join(dirs.dataFolder, "canvases", first.id, "canvas.json")));
  await saveScreenshot(driver, "app-shell-fresh-canvas");

  // A double click on the title bar's free space maximises the window; the control follows.
  const maximizeLabel = () => driver.executeScript("return document.querySelectorAll('.title-bar__control')[1].getAttribute('aria-label')");
  assert.equal(await maximizeLabel(), "最大化");
  await driver.actions().doubleClick(driver.findElement(By.css(".title-bar__spacer"))).perform();
  await eventually(async () => (await maximizeLabel()) === "还原", "the window maximised");
  await driver.findElement(By.css('[aria-label="还原"]')).click();
  await eventually(async () => (await maximizeLabel()) === "最大化", "the window restored");

  await goHome(driver);
  await waitForView(driver, "home");
  await eventually(() => readJson(path.join(dirs.dataFolder, "parvel2-store.json"))?.["last-view"] === "home", "last-view home");
  await app.stop();

  const again = await launch(dirs);
  try {
    await waitForView(again.driver, "home");
    assert.equal(await titleBarName(again.driver), "Parvel 2");
    assert.ok(await hasCard(again.driver, first.id));
  } finally {
    await again.stop();
  }
});

appTest(
  "create, rename and delete a project",
  async ({ driver, dirs }) => {
    await waitForView(driver, "home");
    await driver.findElement(By.xpath('//button[normalize-space()="＋ 新建项目"]')).click();
    const field = await driver.findElement(By.css('input[placeholder="项目名称"]'));
    assert.equal(await field.getAttribute("value"), "新建项目1");
    await driver.findElement(By.xpath('//button[normalize-space()="创建"]')).click();
    await waitForView(driver, "canvas");
    assert.equal(await titleBarName(driver), "新建项目1");
    const created = storedIndex(dirs).find((entry) => entry.name === "新建项目1");
    assert.ok(created, "the new project is in the stored index when it opens");
    assert.deepEqual(readJson(path.join(dirs.dataFolder, "canvases", created.id, "canvas.json"))?.data, { nodes: [], edges: [] });

    await goHome(driver);
    await waitForView(driver, "home");
    await cardMenu(driver, created.id, "重命名");
    const nameField = await card(driver, created.id).findElement(By.css(".project-card__name-field"));
    // The field opens with the name selected: typing replaces it.
    await nameField.sendKeys("Storyboard A");
    await nameField.sendKeys(Key.ENTER);
    const cardName = () => driver.executeScript(`return document.querySelector('[data-section="main"] [data-project="${created.id}"] .project-card__name')?.textContent`);
    await eventually(async () => (await cardName()) === "Storyboard A", "the new name on the card");
    await eventually(() => storedIndex(dirs).find((entry) => entry.id === created.id)?.name === "Storyboard A", "the new name stored");
    await saveScreenshot(driver, "app-shell-home");

    await cardMenu(driver, created.id, "删除");
    await driver.findElement(By.xpath('//*[@role="dialog"]//button[normalize-space()="删除"]')).click();
    await eventually(async () => !(await hasCard(driver, created.id)), "the card to go");
    await eventually(() => !storedIndex(dirs).some((entry) => entry.id === created.id), "the entry to leave the stored index");
    assert.equal(fs.existsSync(path.join(dirs.dataFolder, "canvases", created.id)), false);
  },
  { prepare: seedProjects },
);

appTest(
  "a hand-edited project list: a creation time past what a date holds shows no date nor counts as new, and an entry whose id names no folder can be removed",
  async ({ driver, dirs }) => {
    await waitForView(driver, "home");
    const header = await eventually(async () => {
      const text = await driver.executeScript("return document.querySelector('.home-view')?.textContent ?? ''");
      return text.includes("共 3 个项目") && text;
    }, "the three projects");
    assert.match(header, /本周新建 0 个/);
    assert.doesNotMatch(header, /NaN/);
    await saveScreenshot(driver, "app-shell-hand-edited-list");

    await cardMenu(driver, ODD_ID, "删除");
    await driver.findElement(By.xpath('//*[@role="dialog"]//button[normalize-space()="删除"]')).click();
    await eventually(async () => !(await hasCard(driver, ODD_ID)), "the odd entry's card to go");
    await eventually(() => !storedIndex(dirs).some((entry) => entry.id === ODD_ID), "the odd entry to leave the stored index");
    assert.ok(await hasCard(driver, A));
    assert.ok(await hasCard(driver, B));
    assert.ok(!(await toastTexts(driver)).some((text) => text.includes("非法")), "no refusal shown");
  },
  {
    prepare(dirs) {
      seedProjects(dirs);
      const file = path.join(dirs.dataFolder, "parvel2-workflows.json");
      const { index } = readJson(file);
      index[0].createdAt = 1e20;
      index.push({ id: ODD_ID, name: "手改的项目", createdAt: 1, updatedAt: 3 });
      fs.writeFileSync(file, JSON.stringify({ index }));
    },
  },
);

appTest(
  "Ctrl-click opens a project's own window, which later clicks bring forward while main stays home; it cannot be deleted meanwhile",
  async ({ driver }) => {
    await waitForView(driver, "home");
    await driver.actions().keyDown(Key.CONTROL).click(card(driver, B)).keyUp(Key.CONTROL).perform();
    await eventually(async () => (await windowLabels(driver)).includes(`wf-${B}`), "the project's window");
    await eventually(() => clientWindows().some((w) => w.name === "乙项目 · Parvel 2" && w.mapped), "its title");
    await switchToLabel(driver, `wf-${B}`);
    await waitForView(driver, "canvas");
    await switchToLabel(driver, "main");

    for (const click of [
      () => driver.actions().keyDown(Key.CONTROL).click(card(driver, B)).keyUp(Key.CONTROL).perform(),
      () => card(driver, B).click(),
    ]) {
      const other = spawn("xmessage", ["another window"], { stdio: "ignore" });
      try {
        await eventually(() => activeWindowName().includes("xmessage"), "another window to take the focus");
        await click();
        await eventually(() => activeWindowName().includes("乙项目 · Parvel 2"), "the project's window to come forward");
      } finally {
        other.kill();
      }
      assert.equal(await view(driver), "home");
      assert.deepEqual((await windowLabels(driver)).sort(), ["main", `wf-${B}`]);
    }

    await cardMenu(driver, B, "删除");
    await driver.findElement(By.xpath('//*[@role="dialog"]//button[normalize-space()="删除"]')).click();
    const refusal = `工作流 ${B} 正在其他窗口打开,请先关闭后再删除`;
    await eventually(async () => (await toastTexts(driver)).some((text) => text.includes(refusal)), "the refusal");
    await saveScreenshot(driver, "app-shell-delete-refused");
    assert.ok(await hasCard(driver, B));
  },
  { prepare: seedProjects },
);

appTest(
  "a project deleted once its own window has closed stays deleted, in the home window and after a restart",
  async (app) => {
    const { driver, dirs } = app;
    await waitForView(driver, "home");
    await driver.actions().keyDown(Key.CONTROL).click(card(driver, B)).keyUp(Key.CONTROL).perform();
    await eventually(async () => (await windowLabels(driver)).includes(`wf-${B}`), "the project's window");
    await switchToLabel(driver, `wf-${B}`);
    await canvasReady(driver, B);
    await driver.executeScript(`window.__PARVEL_AUTOMATION__.canvasStore.getState().updateNodeData("t", { content: "改过" });`);
    await driver.findElement(By.css('.title-bar__control[aria-label="关闭"]')).click();
    const dialog = await eventually(async () => (await driver.findElements(By.css('[role="dialog"]')))[0], "the close dialog");
    await closingInput(dialog.findElement(By.xpath('.//button[normalize-space()="关闭"]')).click());
    await switchToLabel(driver, "main");
    await eventually(async () => !(await windowLabels(driver)).includes(`wf-${B}`), "the project's window to go");
    // The closed window stored its edit: the entry changed after the home window last read it.
    assert.ok(storedIndex(dirs).find((entry) => entry.id === B).updatedAt > 1);

    await cardMenu(driver, B, "删除");
    await driver.findElement(By.xpath('//*[@role="dialog"]//button[normalize-space()="删除"]')).click();
    await eventually(async () => !(await hasCard(driver, B)), "the card to go");
    await eventually(() => !storedIndex(dirs).some((entry) => entry.id === B), "the entry to leave the stored index");
    assert.equal(fs.existsSync(path.join(dirs.dataFolder, "canvases", B)), false);
    const held = () => driver.executeScript("return window.__PARVEL_AUTOMATION__.getWorkflowIndex().map((entry) => entry.id).join()");
    await eventually(async () => (await held()) === A, "the home window's own copy to hold only the other project");
    await app.stop();

    const again = await launch(dirs);
    try {
      await waitForView(again.driver, "home");
      assert.ok(await hasCard(again.driver, A));
      assert.equal(await hasCard(again.driver, B), false);
      assert.deepEqual(storedIndex(dirs).map((entry) => entry.id), [A]);
      assert.equal(fs.existsSync(path.join(dirs.dataFolder, "canvases", B)), false);
    } finally {
      await again.stop();
    }
  },
  { prepare: seedProjects },
);
