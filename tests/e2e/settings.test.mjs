import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { after } from "node:test";
import { By, Key } from "selenium-webdriver";
import { appTest, eventually, screenshotWhenPainted, splashGone } from "./support/app.mjs";
import { seedWorkflows } from "./support/canvasView.mjs";
import { clientWindows } from "./support/windows.mjs";

const WF = "wf-1700000000000";
const API_KEY = "sk-e2e-secret";

/** One workflow, the home view shown at start, and these settings. */
function seedHome(dirs, settings = {}) {
  seedWorkflows(dirs, [{ id: WF, name: "设置测试" }]);
  fs.writeFileSync(
    path.join(dirs.dataFolder, "parvel2-store.json"),
    JSON.stringify({ "last-view": "home", "last-workflow": WF, settings }),
  );
}

const storedSettings = (dirs) => JSON.parse(fs.readFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), "utf8")).settings ?? {};

// An image answer of 2.1 MB, the picture inline: past what the application reads of an answer.
const LARGE_ANSWER = JSON.stringify({ status: "succeeded", images: [`data:image/png;base64,${"A".repeat(2.1 * 1024 * 1024)}`] });

/** A loopback service answering every request with 200 and a JSON body (2.1 MB on /large); it records what it got. */
async function loopbackService() {
  const requests = [];
  const server = http.createServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      requests.push({ method: request.method, url: request.url, headers: request.headers, body });
      response.writeHead(200, { "Content-Type": "application/json" });
      response.end(request.url === "/large" ? LARGE_ANSWER : JSON.stringify({ data: { task_id: "task-42" } }));
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { base: `http://127.0.0.1:${server.address().port}`, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}

const service = await loopbackService();
after(() => service.close());

async function openSettings(driver) {
  await splashGone(driver);
  const button = await eventually(async () => (await driver.findElements(By.css('.home-button[title="设置"]')))[0], "the settings button");
  await button.click();
  await eventually(async () => (await driver.findElements(By.css(".settings-screen"))).length === 1, "the settings screen");
}

const tab = (driver, id) => driver.findElement(By.css(`.settings-tab[data-tab="${id}"]`)).click();

/** Opens the settings from the home view on one of its tabs. */
async function openSettingsOn(driver, id) {
  await openSettings(driver);
  await tab(driver, id);
}

/** The run button of the shown code piece, once the editor has loaded. */
const modelTestButton = (driver) =>
  eventually(async () => (await driver.findElements(By.xpath('//div[contains(@class,"code-editor__bar")]//button[normalize-space()="测试"]')))[0], "the editor");
const field = (driver, label) => driver.findElement(By.css(`.settings-screen [aria-label="${label}"]`));
const buttonNamed = (driver, text) => driver.findElement(By.xpath(`//div[contains(@class,"settings-screen")]//button[normalize-space()="${text}"]`));
const pageText = (driver) => driver.executeScript("return document.body.innerText");

async function typeInto(element, text) {
  await element.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
  if (text !== "") await element.sendKeys(text);
}

const closeSettings = (driver) => driver.findElement(By.css('.settings-screen__back[aria-label="返回"]')).click();

appTest(
  "the AI tab edits and saves the provider and a masked key, which stays masked at the next opening",
  async ({ driver, dirs }) => {
    await openSettings(driver);
    // The folder is asked of the native side when the tab opens: wait for its answer.
    const folder = new RegExp(dirs.dataFolder.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"));
    await eventually(async () => folder.test(await pageText(driver)), "the data folder shown");
    await tab(driver, "ai");

    const key = await field(driver, "API Key");
    assert.equal(await key.getAttribute("type"), "password");
    assert.equal(await key.getAttribute("autocomplete"), "off");
    await key.sendKeys(API_KEY);
    await (await field(driver, "服务商")).findElement(By.css('option[value="openai"]')).click();
    await eventually(async () => (await (await field(driver, "默认模型")).getAttribute("value")) === "gpt-4o", "the preset model");
    assert.equal(await (await field(driver, "Base URL")).getAttribute("value"), "https://api.openai.com/v1");
    assert.match(await pageText(driver), /有未保存改动/);

    await buttonNamed(driver, "保存").click();
    await eventually(async () => /设置已保存/.test(await pageText(driver)), "the saved toast");
    assert.doesNotMatch(await pageText(driver), /有未保存改动/);
    assert.deepEqual(
      (({ provider, apiKey, model, baseUrl }) => ({ provider, apiKey, model, baseUrl }))(storedSettings(dirs).ai),
      { provider: "openai", apiKey: API_KEY, model: "gpt-4o", baseUrl: "https://api.openai.com/v1" },
    );

    await buttonNamed(driver, "显示").click();
    assert.equal(await (await field(driver, "API Key")).getAttribute("type"), "text");
    await closeSettings(driver);
    await openSettingsOn(driver, "ai");
    const again = await field(driver, "API Key");
    assert.equal(await again.getAttribute("type"), "password");
    assert.equal(await again.getAttribute("value"), API_KEY);
  },
  { prepare: (dirs) => seedHome(dirs) },
);

/** The viewport rectangles of the first element each selector finds. */
const rectsOf = (driver, selectors) =>
  driver.executeScript(
    `return arguments[0].map((selector) => {
       const { left, top, right, bottom } = document.querySelector(selector).getBoundingClientRect();
       return { left, top, right, bottom };
     });`,
    selectors,
  );

// A name with no place to break a line at (no blank, hyphen or slash).
const LONG_MODEL = `Qwen2_5_VL_72B_Instruct_AWQ_${"finetuned_on_storyboards_".repeat(8)}v3`;

appTest(
  "the AI tab keeps a long model name inside its summary card, and its save bar at the bottom of a short window",
  async ({ driver }) => {
    await openSettingsOn(driver, "ai");
    const [card, model, button] = await rectsOf(driver, [".settings-ai-summary", ".settings-ai-summary__model", ".settings-ai-summary .settings-button"]);
    await screenshotWhenPainted(driver, "ai-tab-long-model-name");
    assert.ok(model.right <= card.right, `the model name runs out of its card: ${JSON.stringify({ card, model })}`);
    const overlaps = model.left < button.right && button.left < model.right && model.top < button.bottom && button.top < model.bottom;
    assert.equal(overlaps, false, `the model name runs under 测试连接: ${JSON.stringify({ model, button })}`);

    const main = await eventually(() => clientWindows().find((w) => w.mapped && w.minSize !== null), "the main window");
    execFileSync("xdotool", ["windowsize", main.id, String(main.minSize[0]), String(main.minSize[1])]);
    await eventually(async () => (await driver.executeScript("return innerHeight")) <= main.minSize[1], "the window at its smallest");
    await (await field(driver, "默认模型")).sendKeys("-edited");
    await eventually(async () => /有未保存改动/.test(await pageText(driver)), "the unsaved changes");
    for (const where of ["start", "middle"]) {
      await driver.executeScript(
        "const page = document.querySelector('.settings-page'); page.scrollTop = arguments[0] === 'start' ? 0 : (page.scrollHeight - page.clientHeight) / 2;",
        where,
      );
      await screenshotWhenPainted(driver, `ai-tab-save-bar-short-window-${where}`);
      const [page, bar] = await rectsOf(driver, [".settings-page", ".settings-savebar"]);
      assert.ok(Math.abs(bar.bottom - page.bottom) <= 1, `the save bar floats above the bottom (${where}): ${JSON.stringify({ page, bar })}`);
    }
  },
  { prepare: (dirs) => seedHome(dirs, { ai: { model: LONG_MODEL } }) },
);

appTest(
  "the connection test asks the loopback service through the shell and shows its answer",
  async ({ driver }) => {
    await openSettingsOn(driver, "ai");
    await typeInto(await field(driver, "Base URL"), `${service.base}/`);
    const before = service.requests.length;
    await driver.findElement(By.css(".settings-ai-summary .settings-button")).click();
    await eventually(async () => /连接成功（HTTP 200）/.test(await pageText(driver)), "the test result");
    const request = service.requests[before];
    assert.equal(request.url, "/v1/chat/completions");
    assert.equal(request.headers.authorization, `Bearer ${API_KEY}`);
    assert.deepEqual(JSON.parse(request.body), { model: "deepseek-chat", messages: [{ role: "user", content: "ping" }], max_tokens: 1 });

    // Any change of a field takes the shown result away.
    await (await field(driver, "默认模型")).sendKeys("x");
    assert.doesNotMatch(await pageText(driver), /连接成功/);
  },
  { prepare: (dirs) => seedHome(dirs, { ai: { apiKey: API_KEY } }) },
);

appTest(
  "closing with unsaved AI edits loses them, while a canvas switch changed on the same visit is kept",
  async ({ driver, dirs }) => {
    await openSettingsOn(driver, "canvas");
    await field(driver, "隐藏节点连线").click();
    await tab(driver, "ai");
    await typeInto(await field(driver, "默认模型"), "unsaved-model");
    await closeSettings(driver);
    await eventually(async () => (await driver.findElements(By.css(".settings-screen"))).length === 0, "the screen to close");

    await openSettingsOn(driver, "ai");
    assert.equal(await (await field(driver, "默认模型")).getAttribute("value"), "deepseek-chat");
    await tab(driver, "canvas");
    assert.equal(await (await field(driver, "隐藏节点连线")).getAttribute("aria-checked"), "true");
    await eventually(() => storedSettings(dirs).canvas?.hideEdges === true, "the switch in the store file");
    assert.notEqual(storedSettings(dirs).ai?.model, "unsaved-model");
  },
  { prepare: (dirs) => seedHome(dirs) },
);

appTest(
  "a custom model tested against a loopback service shows HTTP 200 · 成功 with what its extractor made of the answer",
  async ({ driver }) => {
    await openSettingsOn(driver, "models");
    await buttonNamed(driver, "添加模型").click();
    const name = await eventually(async () => (await driver.findElements(By.css('.settings-screen [aria-label="模型名称"]')))[0], "the new model");
    assert.equal(await driver.executeScript("return document.activeElement?.getAttribute('aria-label')"), "模型名称");
    await name.sendKeys("环回模型");

    await typeInto(await field(driver, "变量 1 值"), service.base);
    await typeInto(await field(driver, "变量 2 值"), "model-key");
    for (const [key, value] of [["prompt", "一只猫"], ["aspect_ratio", "1:1"], ["resolution", "1K"]]) {
      await typeInto(await field(driver, `${key} 的值`), value);
    }
    const before = service.requests.length;
    await (await modelTestButton(driver)).click();
    await eventually(async () => /HTTP 200 · 成功/.test(await pageText(driver)), "the test result");
    assert.match(await driver.findElement(By.css(".model-result__output")).getText(), /"taskId": "task-42"/);
    const request = service.requests[before];
    assert.equal(request.url, "/v1/responses");
    assert.equal(request.headers.authorization, "Bearer model-key");
    assert.deepEqual(JSON.parse(request.body), { model: "image-model-1", prompt: "一只猫", aspect_ratio: "1:1", resolution: "1K", n: 1 });
  },
  { prepare: (dirs) => seedHome(dirs) },
);

appTest(
  "testing a model whose code never ends shows the time limit in its result box while the window keeps answering",
  async ({ driver }) => {
    await openSettingsOn(driver, "models");
    await (await modelTestButton(driver)).click();
    // Two drawn frames need a page that is not frozen by the model's loop.
    assert.equal(await driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));"), true);
    await eventually(async () => /代码运行超时（5 秒），已终止/.test(await pageText(driver)), "the time limit in the result box");
    assert.doesNotMatch(await pageText(driver), /HTTP \d+ ·/);
  },
  {
    prepare: (dirs) =>
      seedHome(dirs, { customModels: [{ id: "loop", name: "死循环模型", createTaskCode: "(() => { while (true) {} })()" }] }),
  },
);

appTest(
  "testing a model whose code keeps allocating shows its memory bound in the result box while the window keeps answering",
  async ({ driver }) => {
    await openSettingsOn(driver, "models");
    await (await modelTestButton(driver)).click();
    await eventually(async () => {
      assert.equal(await driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));"), true);
      return /模型代码占用内存超过上限（256 MB），已终止/.test(await pageText(driver));
    }, "the memory bound in the result box");
    assert.doesNotMatch(await pageText(driver), /HTTP \d+ ·/);
    await driver.executeScript("document.querySelector('.model-result').scrollIntoView({ block: 'center' })");
    await screenshotWhenPainted(driver, "custom-model-memory");
  },
  {
    prepare: (dirs) =>
      seedHome(dirs, {
        customModels: [
          {
            id: "hog",
            name: "占内存模型",
            createTaskCode: `({ request: { url: "${service.base}/hog" }, extractor: async () => { const hog = []; for (;;) { hog.push(new Uint8Array(1 << 24).fill(1)); await null; } } })`,
          },
        ],
      }),
  },
);

appTest(
  "testing a model whose service answers 2.1 MB shows the 2 MB bound in its result box, not a success",
  async ({ driver }) => {
    await openSettingsOn(driver, "models");
    await (await modelTestButton(driver)).click();
    await eventually(async () => /模型服务返回的内容超过 2 MB 上限，未能完整读取（HTTP 200）/.test(await pageText(driver)), "the bound in the result box");
    assert.doesNotMatch(await pageText(driver), /HTTP \d+ ·/);
    await driver.executeScript("document.querySelector('.model-result').scrollIntoView({ block: 'center' })");
    await screenshotWhenPainted(driver, "custom-model-answer-too-large");
  },
  {
    prepare: (dirs) =>
      seedHome(dirs, {
        customModels: [{ id: "large", name: "返回过大的模型", createTaskCode: `({ request: { url: "${service.base}/large" }, extractor: (res) => res.images?.[0] ?? res })` }],
      }),
  },
);

appTest(
  "a model's 200 MB result is refused with a clear error while the window keeps answering, and a long result shows its start",
  async ({ driver }) => {
    await openSettingsOn(driver, "models");
    await (await modelTestButton(driver)).click();
    // Its JSON form alone would take the run past its memory.
    await eventually(async () => /内存超过上限/.test(await pageText(driver)), "the refusal in the result box");
    assert.equal(await driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));"), true);
    assert.doesNotMatch(await pageText(driver), /HTTP \d+ ·/);

    await driver.findElement(By.xpath('//*[@aria-label="自定义模型列表"]//button[.//*[normalize-space()="长结果"]]')).click();
    await (await modelTestButton(driver)).click();
    await eventually(async () => /HTTP 200 · 成功/.test(await pageText(driver)), "the long result");
    const shown = await driver.executeScript("return document.querySelector('.model-result__output').textContent");
    assert.equal(shown, `${"结".repeat(20_000)}\n…（结果共 100000 字，只显示前 20000 字）`);
  },
  {
    prepare: (dirs) =>
      seedHome(dirs, {
        customModels: [
          { id: "big", name: "大结果", createTaskCode: `({ request: { url: "${service.base}/big" }, extractor: () => "x".repeat(200 * 1024 * 1024) })` },
          { id: "long", name: "长结果", createTaskCode: `({ request: { url: "${service.base}/long" }, extractor: () => "结".repeat(100000) })` },
        ],
      }),
  },
);

appTest(
  "a model's error of one long unbroken text stays inside its result box and the window, only its start shown",
  async ({ driver }) => {
    await openSettingsOn(driver, "models");
    await (await modelTestButton(driver)).click();
    await eventually(async () => /提取器执行失败：upstream_unavailable/.test(await pageText(driver)), "the error in the result box");
    await driver.executeScript('document.querySelector(".model-result--fail").scrollIntoView({ block: "center" })');
    await screenshotWhenPainted(driver, "model-long-error");
    const shown = await driver.executeScript(`
      const box = document.querySelector(".model-result--fail");
      const { left, right, bottom } = box.getBoundingClientRect();
      const screen = document.querySelector(".settings-screen").getBoundingClientRect();
      return { chars: box.textContent.length, left, right, bottom, width: innerWidth, screenRight: screen.right,
               textWiderThanBox: box.scrollWidth > box.clientWidth, tallerThanWindow: box.offsetHeight > innerHeight };`);
    assert.equal(shown.textWiderThanBox, false, "the error's text runs out of its box");
    assert.ok(shown.left >= 0 && shown.right <= Math.min(shown.width, shown.screenRight), `the box leaves the window: ${JSON.stringify(shown)}`);
    assert.equal(shown.tallerThanWindow, false);
    assert.ok(shown.chars <= 1000, `the whole error is shown: ${shown.chars} characters`);
  },
  {
    prepare: (dirs) =>
      seedHome(dirs, {
        customModels: [
          {
            id: "failing",
            name: "出错模型",
            createTaskCode: `({ request: { url: "${service.base}/fail" }, extractor: () => { throw new Error("upstream_unavailable_" + "x".repeat(200000)); } })`,
          },
        ],
      }),
  },
);
