import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { By, Key } from "selenium-webdriver";
import { actUntil, appTest, eventually, launch, launchRecorder, running, screenshotWhenPainted } from "./support/app.mjs";
import { canvasReady, seedWorkflows, selectNodes, shownViewport, storeState } from "./support/canvasView.mjs";
import { md5Of, seedWithStoredText } from "./support/storedTexts.mjs";

const A = "wf-1700000000000";
const CONTENT = "First paragraph.\n\nSecond **bold** paragraph.\n\nThird paragraph here.";

appTest(
  "double-clicking the third paragraph opens the editor with the caret at the clicked character",
  async ({ driver }) => {
    await canvasReady(driver, A);
    const block = By.css('.react-flow__node[data-id="t1"] [data-block="2"]');
    await eventually(async () => (await driver.findElements(block)).length > 0, "the third paragraph drawn");
    // The middle of the "h" of "here", from the drawn text's own layout.
    const point = await driver.executeScript(`
      const element = document.querySelector('.react-flow__node[data-id="t1"] [data-block="2"] p');
      const text = element.firstChild;
      const at = text.nodeValue.indexOf("here");
      const range = document.createRange();
      range.setStart(text, at);
      range.setEnd(text, at + 1);
      const rect = range.getBoundingClientRect();
      return { x: Math.round(rect.left + rect.width / 2), y: Math.round(rect.top + rect.height / 2) };`);
    const editor = By.css('.react-flow__node[data-id="t1"] textarea');
    await actUntil(
      () => driver.actions().move({ x: point.x, y: point.y }).doubleClick().perform(),
      async () => (await driver.findElements(editor)).length > 0,
      "the editor",
    );
    await driver.findElement(editor).sendKeys("X", Key.ESCAPE);
    const content = await eventually(async () => {
      const now = await storeState(driver, "state.nodes.find((n) => n.id === 't1').data.content");
      return now !== CONTENT && now;
    }, "the committed text");
    // The caret sits before or after the clicked character, depending on which half was hit.
    const at = CONTENT.indexOf("here");
    assert.ok(
      [CONTENT.slice(0, at) + "X" + CONTENT.slice(at), CONTENT.slice(0, at + 1) + "X" + CONTENT.slice(at + 1)].includes(content),
      content,
    );
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [
        {
          id: A,
          name: "甲",
          nodes: [{ id: "t1", type: "text", position: { x: 0, y: 0 }, data: { label: "稿", kind: "text", content: CONTENT, width: 437, height: 300 } }],
        },
      ]),
  },
);

const B = "wf-1600000000000";
const twoTexts = (dirs) =>
  seedWorkflows(dirs, [
    {
      id: B,
      name: "乙",
      nodes: [
        { id: "a", type: "text", position: { x: 0, y: 0 }, data: { label: "左稿", kind: "text", content: "左边的字", width: 437, height: 169 } },
        { id: "b", type: "text", position: { x: 600, y: 0 }, data: { label: "右稿", kind: "text", content: "右边的字", width: 437, height: 169 } },
      ],
    },
  ]);
const dialog = (label) => By.css(`[role="dialog"][aria-label="${label}"]`);
const shown = async (driver, label) => (await driver.findElements(dialog(label))).length > 0;

appTest(
  "the preview: V switches reading mode, Escape while editing saves and stays, a second Escape closes",
  async ({ driver }) => {
    await canvasReady(driver, B);
    // An Alt+click the busy page drops is given again, only while the preview is not yet open (a
    // repeat coming as a double-click with Alt opens no editor).
    await actUntil(
      async () => {
        if (await shown(driver, "全屏预览")) return;
        const node = await driver.findElement(By.css('.react-flow__node[data-id="a"] .text-node__content'));
        await driver.actions().keyDown(Key.ALT).click(node).keyUp(Key.ALT).perform();
      },
      () => shown(driver, "全屏预览"),
      "the preview",
    );
    await driver.actions().sendKeys("v").perform();
    await eventually(async () => (await driver.findElement(dialog("全屏预览")).getAttribute("class")).includes("is-reading"), "reading mode");
    await driver.actions().sendKeys("v").perform();
    await eventually(async () => !(await driver.findElement(dialog("全屏预览")).getAttribute("class")).includes("is-reading"), "reading mode off");

    await driver.actions().doubleClick(driver.findElement(By.css('[aria-label="全屏预览"] .reading-body'))).perform();
    const editor = By.css('[aria-label="全屏预览"] textarea');
    await eventually(async () => (await driver.findElements(editor)).length > 0, "the preview's editor");
    await driver.findElement(editor).sendKeys(Key.END, "!", Key.ESCAPE);
    await eventually(async () => (await storeState(driver, "state.nodes.find((n) => n.id === 'a').data.content")) === "左边的字!", "the saved text");
    assert.equal(await shown(driver, "全屏预览"), true);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await eventually(async () => !(await shown(driver, "全屏预览")), "the preview closed");
  },
  { prepare: twoTexts },
);

appTest(
  "two selected text nodes compare side by side on Ctrl+P",
  async ({ driver }) => {
    await canvasReady(driver, B);
    const selected = () => storeState(driver, "state.nodes.filter((n) => n.selected).map((n) => n.id).join()");
    await selectNodes(driver, ["a", "b"]);
    assert.equal(await selected(), "a,b");
    await actUntil(
      () => driver.actions().keyDown(Key.CONTROL).sendKeys("p").keyUp(Key.CONTROL).perform(),
      () => shown(driver, "文本对比"),
      "the compare view",
    );
    const titles = await driver.findElements(By.css('[aria-label="文本对比"] .reading-compare__title'));
    assert.deepEqual(await Promise.all(titles.map((t) => t.getAttribute("textContent"))), ["左稿", "右稿"]);
  },
  { prepare: twoTexts },
);

const launcher = launchRecorder(fs.mkdtempSync(path.join(os.tmpdir(), "parvel-e2e-text-")));

appTest(
  "a link in a text node opens with the default program and the window stays on the canvas",
  async ({ driver }) => {
    launcher.forget();
    await canvasReady(driver, A);
    const link = By.css('.react-flow__node[data-id="t1"] a[href]');
    await eventually(async () => (await driver.findElements(link)).length > 0, "the rendered link");
    await driver.findElement(link).click();
    await eventually(() => launcher.launches().length > 0, "the link at the default program");
    assert.deepEqual(launcher.launches(), [["https://example.com/page"]]);
    assert.equal(await driver.executeScript("return location.protocol + '//' + location.host"), "app://localhost");
    await canvasReady(driver, A);
  },
  {
    env: launcher.env,
    prepare: (dirs) =>
      seedWorkflows(dirs, [
        {
          id: A,
          name: "甲",
          nodes: [{ id: "t1", type: "text", position: { x: 0, y: 0 }, data: { label: "链", kind: "text", content: "See [the page](https://example.com/page).", width: 437, height: 169 } }],
        },
      ]),
  },
);

const OLD_TEXT = "旧的文字\n";

/** Keeps every toast text shown from now on, however briefly, in window.__toastTexts. */
const recordToasts = (driver) =>
  driver.executeScript(`window.__toastTexts = [];
    new MutationObserver(() => document.querySelectorAll("[data-sonner-toast]").forEach((t) => window.__toastTexts.push(t.textContent)))
      .observe(document.body, { subtree: true, childList: true, characterData: true });`);

appTest(
  "editing a file-backed text stores a new file and the node names it; the old file stays",
  async ({ driver, dirs }) => {
    await canvasReady(driver, A);
    const block = By.css('.react-flow__node[data-id="f1"] [data-block="0"]');
    await eventually(async () => (await driver.findElements(block)).length > 0, "the stored text drawn");
    await driver.actions().doubleClick(driver.findElement(block)).perform();
    const editor = By.css('.react-flow__node[data-id="f1"] textarea');
    await eventually(async () => (await driver.findElements(editor)).length > 0, "the editor");
    assert.equal(await driver.findElement(editor).getAttribute("value"), OLD_TEXT);
    await driver.findElement(editor).sendKeys(Key.END, "新的", Key.ESCAPE);
    const newMd5 = md5Of(OLD_TEXT + "新的");
    await eventually(async () => (await storeState(driver, "state.nodes.find((n) => n.id === 'f1').data.script.md5")) === newMd5, "the node naming the new file");
    const scripts = path.join(dirs.dataFolder, "canvases", A, "scripts");
    assert.equal(fs.readFileSync(path.join(scripts, `${newMd5}.txt`), "utf8"), OLD_TEXT + "新的");
    assert.ok(fs.existsSync(path.join(scripts, `${md5Of(OLD_TEXT)}.txt`)));
  },
  { prepare: (dirs) => void seedWithStoredText(dirs, OLD_TEXT) },
);

appTest(
  "a stored text emptied in its editor becomes an empty text when the editor closes, with no error; undo brings its file back",
  async ({ driver }) => {
    await canvasReady(driver, A);
    await recordToasts(driver);
    await eventually(async () => (await driver.findElements(By.css('.react-flow__node[data-id="f1"] [data-block="0"]'))).length > 0, "the stored text drawn");
    const editor = await openEditor(driver, "f1", '[data-block="0"]');
    await driver.findElement(editor).sendKeys(Key.chord(Key.CONTROL, "a"), Key.DELETE, Key.ESCAPE);
    const data = () => storeState(driver, "state.nodes.find((n) => n.id === 'f1').data");
    await eventually(async () => {
      const { content, script } = await data();
      return content === "" && !script;
    }, "the node an empty text");
    await eventually(async () => (await driver.findElement(By.css('.react-flow__node[data-id="f1"]')).getText()).includes("（点击输入内容）"), "the empty text drawn");
    await screenshotWhenPainted(driver, "stored-text-emptied");
    assert.deepEqual(await driver.executeScript("return window.__toastTexts"), []);
    await storeState(driver, "state.undo()");
    assert.equal((await data()).script.md5, md5Of(OLD_TEXT));
  },
  { prepare: (dirs) => void seedWithStoredText(dirs, OLD_TEXT) },
);

const canvasFileOf = (dirs, id) => JSON.parse(fs.readFileSync(path.join(dirs.dataFolder, "canvases", id, "canvas.json"), "utf8"));

appTest(
  "a draft typed in a text node is kept when the node is panned out of view with its editor open",
  async ({ driver, dirs }) => {
    await canvasReady(driver, A);
    await driver.actions().doubleClick(driver.findElement(By.css('.react-flow__node[data-id="t1"] .text-node__content'))).perform();
    const editor = By.css('.react-flow__node[data-id="t1"] textarea');
    await eventually(async () => (await driver.findElements(editor)).length > 0, "the editor");
    await driver.findElement(editor).sendKeys(Key.END, "草稿");
    // The wheel over the pane moves the canvas and leaves the focus in the editor.
    await actUntil(
      () =>
        driver.executeScript(`const pane = document.querySelector(".react-flow__pane"); const box = pane.getBoundingClientRect();
          pane.dispatchEvent(new WheelEvent("wheel", { deltaY: 2000, clientX: box.right - 20, clientY: box.bottom - 20, bubbles: true, cancelable: true, view: window }));`),
      async () => (await driver.findElements(By.css('.react-flow__node[data-id="t1"]'))).length === 0,
      "the node panned out of view",
      { attempts: 10 },
    );
    assert.equal(await storeState(driver, "state.nodes.find((n) => n.id === 't1').data.content"), "开头草稿");
    await eventually(() => canvasFileOf(dirs, A).data.nodes.find((n) => n.id === "t1").data.content === "开头草稿", "the draft in the canvas file");
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [
        { id: A, name: "甲", nodes: [{ id: "t1", type: "text", position: { x: 0, y: 0 }, data: { label: "稿", kind: "text", content: "开头", width: 437, height: 169 } }] },
      ]),
  },
);

/** Ends the application as a crash would (SIGKILL: nothing more of it runs) and starts it again on the same folders. */
async function crashAndStartAgain(app) {
  const pid = app.pid();
  process.kill(pid, "SIGKILL");
  await eventually(() => !running(pid), "the application killed");
  return launch(app.dirs);
}

/** Opens the editor of the node by a double-click on `target` in it. */
async function openEditor(driver, nodeId, target = ".text-node__content") {
  const editor = By.css(`.react-flow__node[data-id="${nodeId}"] textarea`);
  await actUntil(
    () => driver.actions().doubleClick(driver.findElement(By.css(`.react-flow__node[data-id="${nodeId}"] ${target}`))).perform(),
    async () => (await driver.findElements(editor)).length > 0,
    "the editor",
  );
  return editor;
}

appTest(
  "text typed into an open editor reaches canvas.json while the editor stays open, and outlives a kill -9",
  async (app) => {
    const { driver, dirs } = app;
    await canvasReady(driver, A);
    const editor = await openEditor(driver, "t1");
    await driver.findElement(editor).sendKeys(Key.END, "，崩溃前打的字");
    const typed = "开头，崩溃前打的字";
    await eventually(() => canvasFileOf(dirs, A).data.nodes.find((n) => n.id === "t1").data.content === typed, "the typed text in canvas.json");
    assert.equal((await driver.findElements(editor)).length, 1, "the editor closed");

    const again = await crashAndStartAgain(app);
    try {
      await canvasReady(again.driver, A);
      assert.equal(await storeState(again.driver, "state.nodes.find((n) => n.id === 't1').data.content"), typed);
    } finally {
      await again.stop();
    }
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [
        { id: A, name: "甲", nodes: [{ id: "t1", type: "text", position: { x: 0, y: 0 }, data: { label: "稿", kind: "text", content: "开头", width: 437, height: 169 } }] },
      ]),
  },
);

appTest(
  "text typed into an open editor of a stored text reaches a file that canvas.json names while the editor stays open, the draft before it deleted, and outlives a kill -9",
  async (app) => {
    const { driver, dirs } = app;
    await canvasReady(driver, A);
    const block = '[data-block="0"]';
    await eventually(async () => (await driver.findElements(By.css(`.react-flow__node[data-id="f1"] ${block}`))).length > 0, "the stored text drawn");
    const editor = await openEditor(driver, "f1", block);
    const scripts = path.join(dirs.dataFolder, "canvases", A, "scripts");
    const fileOf = (text) => path.join(scripts, `${md5Of(text)}.txt`);
    const landed = (text) =>
      eventually(
        () => canvasFileOf(dirs, A).data.nodes.find((n) => n.id === "f1").data.script.md5 === md5Of(text) && fs.existsSync(fileOf(text)),
        "canvas.json naming the file of the typed text",
      );
    await driver.findElement(editor).sendKeys(Key.END, "崩溃前");
    const draft = OLD_TEXT + "崩溃前";
    await landed(draft);
    await driver.findElement(editor).sendKeys("打的字");
    const typed = OLD_TEXT + "崩溃前打的字";
    await landed(typed);
    assert.equal(fs.readFileSync(fileOf(typed), "utf8"), typed);
    await eventually(() => !fs.existsSync(fileOf(draft)), "the earlier draft's file deleted");
    assert.ok(fs.existsSync(fileOf(OLD_TEXT)), "the file the editing began from is kept");
    assert.equal((await driver.findElements(editor)).length, 1, "the editor closed");

    const again = await crashAndStartAgain(app);
    try {
      await canvasReady(again.driver, A);
      const drawn = By.css(`.react-flow__node[data-id="f1"] ${block}`);
      await eventually(async () => (await again.driver.findElements(drawn)).length > 0 && (await again.driver.findElement(drawn).getText()).includes("崩溃前打的字"), "the typed text drawn");
    } finally {
      await again.stop();
    }
  },
  { prepare: (dirs) => void seedWithStoredText(dirs, OLD_TEXT) },
);

const HEADING = "# 第一幕";
const LONG_STORED = `${HEADING}\n\n${Array.from({ length: 300 }, (_, i) => `第 ${i} 段：雨夜，街道空无一人。`).join("\n\n")}\n`;

appTest(
  "the arrow keys scroll a stored text in the preview by a line, its heading drawn as an inline text's",
  async ({ driver }) => {
    await canvasReady(driver, A);
    const openPreview = async (nodeId) => {
      const node = driver.findElement(By.css(`.react-flow__node[data-id="${nodeId}"] .text-node__content`));
      await actUntil(() => driver.actions().keyDown(Key.ALT).click(node).keyUp(Key.ALT).perform(), () => shown(driver, "全屏预览"), "the preview");
    };
    const headingSize = () => driver.executeScript(`return getComputedStyle(document.querySelector('[aria-label="全屏预览"] h1')).fontSize`);

    await openPreview("f1");
    const list = '[aria-label="全屏预览"] .large-text';
    await eventually(async () => (await driver.findElements(By.css(`${list} h1`))).length > 0, "the stored text drawn");
    const scrolled = () => driver.executeScript("return document.querySelector(arguments[0]).scrollTop", list);
    assert.equal(await scrolled(), 0);
    await actUntil(() => driver.actions().sendKeys(Key.ARROW_DOWN).perform(), async () => (await scrolled()) > 0, "the list scrolled");
    // At the reading size (15 px by default) and the list's line height of 1.6.
    const { size, line } = await driver.executeScript("const style = getComputedStyle(document.querySelector(arguments[0])); return { size: style.fontSize, line: parseFloat(style.lineHeight) }", list);
    assert.equal(size, "15px");
    assert.ok(Math.abs((await scrolled()) - line) < 1, `scrolled ${await scrolled()} for a line of ${line}`);
    const storedHeading = await headingSize();
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await eventually(async () => !(await shown(driver, "全屏预览")), "the preview closed");

    await openPreview("i1");
    assert.equal(storedHeading, await headingSize());
  },
  {
    prepare: (dirs) =>
      void seedWithStoredText(dirs, LONG_STORED, {
        others: [{ id: "i1", type: "text", position: { x: 600, y: 0 }, data: { label: "行内", kind: "text", content: `${HEADING}\n\n正文`, width: 437, height: 169 } }],
      }),
  },
);

const DETAILS_TEXT = [
  `<details><summary>幕后</summary>\n\n${Array.from({ length: 3 }, (_, i) => `幕后的第 ${i} 段。`).join("\n\n")}\n\n</details>`,
  ...Array.from({ length: 80 }, (_, i) => `第 ${i} 段：雨夜，街道空无一人。`),
].join("\n\n");

appTest(
  "a details opened in an inline text moves the text below it and stays open when scrolled out of view and back",
  async ({ driver }) => {
    await canvasReady(driver, A);
    const body = '.react-flow__node[data-id="t1"] .text-node__scroll';
    const summary = By.css(`${body} summary`);
    await eventually(async () => (await driver.findElements(summary)).length > 0, "the details drawn");
    const detailsOpen = () => driver.executeScript("return document.querySelector(arguments[0])?.open ?? null", `${body} details`);
    await actUntil(() => driver.findElement(summary).click(), async () => (await detailsOpen()) === true, "the details opened");
    await eventually(
      () =>
        driver.executeScript(
          `const body = document.querySelector(arguments[0]);
           const [details, next] = [body.querySelector("details"), body.querySelector('[data-block="1"]')];
           return details.textContent.includes("幕后的第 2 段。") && next.getBoundingClientRect().top >= details.getBoundingClientRect().bottom;`,
          body,
        ),
      "the text below the opened details moved down to its end",
    );
    await screenshotWhenPainted(driver, "inline text with a details opened");

    await driver.executeScript("const body = document.querySelector(arguments[0]); body.scrollTop = body.scrollHeight", body);
    await eventually(async () => (await detailsOpen()) === null, "the details scrolled out of view");
    await driver.executeScript("document.querySelector(arguments[0]).scrollTop = 0", body);
    await eventually(async () => (await detailsOpen()) !== null, "the details drawn again");
    assert.equal(await detailsOpen(), true);
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [
        { id: A, name: "甲", nodes: [{ id: "t1", type: "text", position: { x: 0, y: 0 }, data: { label: "稿", kind: "text", content: DETAILS_TEXT, width: 437, height: 300 } }] },
      ]),
  },
);

/** Dispatches `count` wheel turns over the pane's centre: with Ctrl they zoom, without they move the canvas. */
const turnWheel = (driver, count, deltaY, ctrlKey = false) =>
  driver.executeAsyncScript(
    `const [count, deltaY, ctrlKey, done] = arguments;
     const pane = document.querySelector(".react-flow__pane");
     const box = pane.getBoundingClientRect();
     let left = count;
     const turn = () => {
       if (left-- === 0) return done();
       pane.dispatchEvent(new WheelEvent("wheel", { deltaY, ctrlKey, clientX: box.left + box.width / 2, clientY: box.top + box.height / 2, bubbles: true, cancelable: true, view: window }));
       requestAnimationFrame(turn);
     };
     turn();`,
    count,
    deltaY,
    ctrlKey,
  );

appTest(
  "a details opened in an inline and in a stored text stays open when the nodes are panned out of view and back, and zoomed far out and in",
  async ({ driver }) => {
    await canvasReady(driver, A);
    const details = (id) => `.react-flow__node[data-id="${id}"] .text-node__content details`;
    /** Whether each node's details is open, null while it is not drawn. */
    const openStates = () => driver.executeScript("return arguments[0].map((selector) => document.querySelector(selector)?.open ?? null)", ["t1", "f1"].map(details));
    /** Whether each is open, at a moment when both are drawn. */
    const drawnStates = (what) =>
      eventually(async () => {
        const states = await openStates();
        return states.every((open) => open !== null) && states;
      }, what);
    for (const [at, id] of ["t1", "f1"].entries()) {
      // A stored text's block may be drawn anew while its list settles: a click on the summary
      // drawn before is given again on the one drawn now.
      await actUntil(
        async () => {
          const [summary] = await driver.findElements(By.css(`${details(id)} summary`));
          await summary?.click().catch((error) => {
            if (error.name !== "StaleElementReferenceError" && error.name !== "NoSuchElementError") throw error;
          });
        },
        async () => (await openStates())[at] === true,
        `${id}'s details opened`,
      );
    }
    assert.deepEqual(await openStates(), [true, true]);
    const start = await shownViewport(driver);

    // Down out of view, then back up to where the view began.
    await actUntil(() => turnWheel(driver, 1, 3000), async () => (await openStates()).every((open) => open === null), "both nodes panned out of view", { attempts: 10 });
    for (let i = 0; i < 20 && (await shownViewport(driver)).y < start.y; i++) await turnWheel(driver, 1, -3000);
    assert.deepEqual(await drawnStates("both drawn again"), [true, true], "after panning back");

    for (let i = 0; i < 60 && (await shownViewport(driver)).zoom > 0.15; i++) await turnWheel(driver, 1, 100, true);
    await eventually(async () => (await driver.findElements(By.css('.react-flow__node[data-id="t1"] .canvas-node.is-far'))).length > 0, "t1 drawn far");
    await eventually(async () => (await openStates()).every((open) => open === null), "both drawn far, without their text");
    for (let i = 0; i < 60 && (await shownViewport(driver)).zoom < start.zoom * 0.99; i++) await turnWheel(driver, 1, -100, true);
    assert.deepEqual(await drawnStates("both drawn again in full"), [true, true], "after zooming far out and in");
    await screenshotWhenPainted(driver, "inline and stored texts with their details still open after panning and zooming away and back");
  },
  {
    prepare: (dirs) =>
      void seedWithStoredText(dirs, DETAILS_TEXT, {
        height: 300,
        others: [{ id: "t1", type: "text", position: { x: 600, y: 0 }, data: { label: "行内", kind: "text", content: DETAILS_TEXT, width: 437, height: 300 } }],
      }),
  },
);
