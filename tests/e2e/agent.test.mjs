// The local agent from the page: installing and starting its service, and the chat panel.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { By, Key } from "selenium-webdriver";
import { agentRuns, FAKE_AGENT, installFakeAgent } from "./support/agent.mjs";
import { actUntil, answeredInTime, appTest, eventually, inputUntilTaken, launchRecorder, PAGE_ANSWER_MS, screenshotWhenPainted, WAIT_LIMIT_MS } from "./support/app.mjs";
import { withOwnBackend } from "./support/backend.mjs";
import { canvasReady, goHome, seedWorkflows } from "./support/canvasView.mjs";
import { md5Of, seedWithStoredText } from "./support/storedTexts.mjs";

const WF = "wf-1700000000000";
const API_KEY = "sk-test-agent-key";

const NODES = [
  { id: "t1", type: "text", position: { x: 0, y: 0 }, data: { label: "大纲", content: "第一幕", kind: "outline" } },
  { id: "t2", type: "text", position: { x: 400, y: 0 }, data: { label: "剧本", content: "第二幕", kind: "script" } },
];

/** One workflow on the canvas with the agent panel shown; with `apiKey`, the AI settings hold that key; `canvas`, more canvas settings. */
function seed(dirs, { apiKey, canvas, nodes = NODES } = {}) {
  seedWorkflows(dirs, [{ id: WF, name: "智能体", nodes, edges: [] }]);
  seedSettings(dirs, { apiKey, canvas });
}

function seedSettings(dirs, { apiKey, canvas }) {
  const file = path.join(dirs.dataFolder, "parvel2-store.json");
  const stored = JSON.parse(fs.readFileSync(file, "utf8"));
  const ai = apiKey ? { ai: { apiKey, baseUrl: "https://api.example.test", model: "m-1" } } : {};
  fs.writeFileSync(file, JSON.stringify({ ...stored, settings: { canvas: { showAgentPanel: true, ...canvas }, ...ai } }));
}

/** Keeps every text that elements matching `selector` show from now on, however briefly, in window[key]. */
function recordTexts(driver, key, selector) {
  return driver.executeScript(
    `const [key, selector] = arguments;
     window[key] = [];
     const note = () => document.querySelectorAll(selector).forEach((element) => window[key].push(element.textContent));
     new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });`,
    key,
    selector,
  );
}

const recordToasts = (driver) => recordTexts(driver, "__toastTexts", "[data-sonner-toast]");
const toastTexts = (driver) => driver.executeScript("return window.__toastTexts");

/** The open dialog with this title; answers it once shown. */
function dialogTitled(driver, title) {
  return eventually(async () => {
    for (const dialog of await driver.findElements(By.css("[role='dialog'], [role='alertdialog']"))) {
      if ((await dialog.getText()).includes(title)) return dialog;
    }
    return null;
  }, `the dialog ${title}`);
}

async function pressInDialog(driver, title, label) {
  const dialog = await dialogTitled(driver, title);
  await (await dialog.findElement(By.xpath(`.//button[normalize-space()='${label}']`))).click();
}

/** The toolbar's button that shows and hides the agent panel. */
const agentToolbarItem = (driver) => driver.findElement(By.css(".canvas-left-toolbar [aria-label='AI 面板']"));

appTest(
  "the agent service is installed from the prompt with its progress shown, and then asks for a key",
  async ({ driver, dirs }) => {
    await dirs.backend.control("agent-package", "PUT", { version: "1.2.0", executable: FAKE_AGENT });
    await canvasReady(driver, WF);
    await recordToasts(driver);
    // The page runs one service operation at a time and drops a request that comes meanwhile: an
    // install asked for during its own check (when the canvas opens, or 5 s after the start) is asked again.
    await inputUntilTaken(
      async (again) => {
        // Asked again from the toolbar, the panel finds the service missing and prompts anew.
        if (again) await (await agentToolbarItem(driver)).click();
        await pressInDialog(driver, "Agent 服务尚未安装", "安装");
      },
      async () => (await toastTexts(driver)).some((text) => text.startsWith("AI 服务安装")),
      "the installation to start",
    );
    await dialogTitled(driver, "AI 服务未配置 API 密钥").catch(async (error) => {
      throw new Error(`${error.message}; toasts shown: ${JSON.stringify(await toastTexts(driver))}`);
    });
    const shown = await toastTexts(driver);
    assert.ok(shown.some((text) => /AI 服务安装 · 下载中 \d+%/.test(text)), `progress toasts: ${JSON.stringify(shown)}`);
    const record = JSON.parse(fs.readFileSync(path.join(dirs.dataFolder, "agent", "current.json"), "utf8"));
    assert.equal(record.version, "1.2.0");
    // Without a key the panel stays hidden and nothing was started.
    assert.equal((await driver.findElements(By.css("[aria-label='Agent 状态']"))).length, 0);
    assert.deepEqual(agentRuns(dirs).filter((run) => !run.argv.includes("--shutdown")), []);
  },
  withOwnBackend({ prepare: (dirs) => seed(dirs) }),
);

const barText = (driver) => driver.executeScript("return document.querySelector('.agent-service-bar')?.textContent ?? ''");

const recordBarTexts = (driver) => recordTexts(driver, "__barTexts", ".agent-service-bar");

async function pressButton(driver, scope, label) {
  const button = await eventually(async () => {
    const [found] = await driver.findElements(By.xpath(`//*[contains(@class, '${scope}')]//button[normalize-space()='${label}']`));
    return found && (await found.isEnabled()) && found;
  }, `the button ${label}`);
  await button.click();
}

appTest(
  "the AI tab installs the service with its progress, and a saved key starts it",
  async ({ driver, dirs }) => {
    await dirs.backend.control("agent-package", "PUT", { version: "1.2.0", executable: FAKE_AGENT });
    await canvasReady(driver, WF);
    await goHome(driver);
    await (await eventually(async () => (await driver.findElements(By.css(".home-view [title='设置']")))[0], "the settings button")).click();
    await (await eventually(async () => (await driver.findElements(By.xpath("//*[@role='tab' and normalize-space()='AI 配置']")))[0], "the AI tab")).click();
    await eventually(async () => (await barText(driver)).includes("Agent 服务尚未安装"), "the not-installed bar");
    await recordBarTexts(driver);
    await inputUntilTaken(
      () => pressButton(driver, "agent-service-bar", "安装"),
      async () => (await driver.executeScript("return window.__barTexts")).some((text) => text.includes("正在安装 AI 服务")),
      "the installation to start",
    );
    await eventually(async () => (await barText(driver)).includes("未运行 · 缺 API Key"), "the installed bar without a key");
    const shown = await driver.executeScript("return window.__barTexts");
    assert.ok(shown.some((text) => /下载中 \d+%/.test(text)), `bar texts: ${JSON.stringify(shown)}`);
    // Installed without a key: nothing was started and no prompt asks for the key here.
    assert.deepEqual(agentRuns(dirs).filter((run) => !run.argv.includes("--shutdown")), []);

    await driver.findElement(By.css("input[aria-label='API Key']")).sendKeys(API_KEY);
    await pressButton(driver, "settings-savebar", "保存");
    await pressButton(driver, "agent-service-bar", "启动服务");
    await eventually(async () => (await barText(driver)).includes("AI 服务运行中"), "the running bar");
    const run = agentRuns(dirs).find((r) => !r.argv.includes("--shutdown"));
    assert.equal(run.env.API_KEY, API_KEY);
  },
  withOwnBackend({ prepare: (dirs) => seedWorkflows(dirs, [{ id: WF, name: "智能体", nodes: NODES, edges: [] }]) }),
);

appTest(
  "with a key saved, the shown panel starts the service with the key in its environment",
  async ({ driver, dirs }) => {
    await canvasReady(driver, WF);
    await driver.findElement(By.css("[aria-label='Agent 状态']"));
    const run = await eventually(() => agentRuns(dirs).find((r) => !r.argv.includes("--shutdown")), "the service run");
    assert.equal(run.env.API_KEY, API_KEY);
    assert.equal(run.env.BASE_URL, "https://api.example.test");
    assert.equal(run.env.MODEL_NAME, "m-1");
    // The key never reaches the application's own output.
    assert.ok(!(await driver.executeScript("return document.body.innerText")).includes(API_KEY));
  },
  {
    prepare: (dirs) => {
      seed(dirs, { apiKey: API_KEY });
      installFakeAgent(dirs);
    },
  },
);

/** Frames the page sent to the stand-in, parsed, in the order they came. */
function framesSent(file) {
  return fs.existsSync(file) ? fs.readFileSync(file, "utf8").split("\n").filter(Boolean).map((line) => ({ text: line, ...JSON.parse(line) })) : [];
}

const glyph = (driver) => driver.executeScript("return document.querySelector(\"[aria-label='Agent 状态'] .agent-panel-glyph\")?.textContent ?? null");
const transcriptText = (driver) => driver.executeScript("return document.querySelector(\"[aria-label='Agent 状态'] .agent-transcript\")?.textContent ?? ''");
const store = (driver, expression, ...args) => driver.executeScript(`const store = window.__PARVEL_AUTOMATION__.canvasStore; return ${expression};`, ...args);

async function typeInChat(driver, text) {
  const field = await driver.findElement(By.css(".agent-command-panel .cm-content"));
  await field.click();
  await field.sendKeys(text);
}

const chatText = (driver) => driver.executeScript("return document.querySelector('.agent-command-panel .cm-content')?.textContent ?? null");

/** Sends a chat line and waits for the frame that carried it. */
async function chat(driver, frames, text) {
  const before = framesSent(frames).length;
  await typeInChat(driver, text + Key.ENTER);
  return eventually(() => framesSent(frames).slice(before).find((f) => f.type === "user" && f.message.content === text), `the chat ${text} sent`);
}

/** Runs a tool through the stand-in's chat script; answers the page's answer frame. */
async function tool(driver, frames, name, args) {
  const before = framesSent(frames).length;
  await chat(driver, frames, `/tool ${name} ${JSON.stringify(args)}`);
  return eventually(() => framesSent(frames).slice(before).find((f) => f.type === "tool_completed" || f.type === "tool_failed"), `the answer of ${name}`);
}

appTest(
  "chatting with the agent: attachments, tools on the canvas, cancel, a lost service and its restart, links",
  async ({ driver, dirs }) => {
    const frames = dirs.frames;
    await canvasReady(driver, WF);
    await eventually(async () => (await glyph(driver)) === "⠿", "the connection open");
    // The stand-in writes down what came once it has read it, which may be after the glyph shows.
    const opened = await eventually(() => framesSent(frames)[0], "the opening frame");
    assert.deepEqual(Object.keys(JSON.parse(opened.text)), ["type", "session_id", "timestamp"]);
    assert.equal(opened.session_id, WF);

    // Two nodes selected, the second first: the attachments keep that order.
    await store(driver, "store.getState().applyNodeChanges([{ type: 'select', id: 't2', selected: true }])");
    await store(driver, "store.getState().applyNodeChanges([{ type: 'select', id: 't1', selected: true }])");
    await eventually(async () => (await driver.findElements(By.css(".agent-chip"))).length === 2, "two chips");
    const sent = await chat(driver, frames, "你好");
    assert.deepEqual(Object.keys(JSON.parse(sent.text)), ["type", "session_id", "message"]);
    assert.deepEqual(Object.keys(sent.message), ["id", "role", "content", "attachments"]);
    assert.match(sent.message.id, /^msg-[0-9a-f]{10}$/);
    assert.deepEqual(sent.message.attachments, [
      { type: "text", id: "t2", label: "剧本", kind: "script" },
      { type: "text", id: "t1", label: "大纲", kind: "outline" },
    ]);
    await eventually(async () => (await transcriptText(driver)).includes("收到：你好"), "the reply shown");
    await store(driver, "store.getState().applyNodeChanges(store.getState().nodes.map((n) => ({ type: 'select', id: n.id, selected: false })))");

    // The agent's tools on the canvas.
    const created = await tool(driver, frames, "create_canvas_node", { node_type: "text", label: "旁白", content: "开场白" });
    const textId = created.result.node_id;
    const image = await tool(driver, frames, "create_canvas_node", { node_type: "image", label: "封面", content: "海边", metadata: { source_node_id: textId } });
    const imageId = image.result.node_id;
    assert.deepEqual(await store(driver, "store.getState().edges.map((e) => [e.source, e.target])"), [[textId, imageId]]);
    const updated = await tool(driver, frames, "update_canvas_node", { node_id: textId, content: "新的开场白" });
    assert.deepEqual(updated.result, { node_id: textId, updated_fields: ["content"] });
    const read = await tool(driver, frames, "get_node_content", { node_ids: [textId, imageId] });
    assert.deepEqual(read.result.map((entry) => [entry.id, entry.context]), [[textId, "新的开场白"], [imageId, "海边"]]);
    await tool(driver, frames, "create_canvas_node", { node_type: "audio", metadata: { source_node_id: "gone" } });
    assert.equal(await store(driver, "store.getState().edges.length"), 1);
    const note = await tool(driver, frames, "create_canvas_node", { node_type: "note" });
    assert.deepEqual([note.type, note.error_code, note.message], ["tool_failed", "invalid_node_type", 'Unknown or invalid node_type: "note"']);
    const missing = await tool(driver, frames, "update_canvas_node", { node_id: "nope", content: "x" });
    assert.deepEqual([missing.type, missing.error_code], ["tool_failed", "node_not_found"]);
    // Undo: the audio node, the update, then the edge, then the linked image node.
    for (let step = 0; step < 3; step++) await store(driver, "store.getState().undo()");
    assert.equal(await store(driver, "store.getState().nodes.some((n) => n.id === arguments[0])", imageId), true);
    assert.equal(await store(driver, "store.getState().edges.length"), 0);
    await store(driver, "store.getState().undo()");
    assert.equal(await store(driver, "store.getState().nodes.some((n) => n.id === arguments[0])", imageId), false);

    // Ctrl+C in the empty input cancels the run.
    await chat(driver, frames, "/wait");
    await eventually(async () => (await glyph(driver)) !== "⠿", "the run going");
    const running = framesSent(frames).length;
    await (await driver.findElement(By.css(".agent-command-panel .cm-content"))).sendKeys(Key.chord(Key.CONTROL, "c"));
    const cancel = await eventually(() => framesSent(frames).slice(running).find((f) => f.type === "user_cancel"), "the cancel");
    assert.deepEqual(Object.keys(JSON.parse(cancel.text)), ["type", "session_id", "run_id"]);
    await eventually(async () => (await glyph(driver)) === "⠿", "the run cancelled");

    // The service goes away: the glyph says so and an unsent message stays in the input.
    await chat(driver, frames, "/exit");
    await eventually(async () => (await glyph(driver)) === "✕", "the closed glyph");
    await recordToasts(driver);
    await typeInChat(driver, "还在吗" + Key.ENTER);
    await eventually(async () => (await toastTexts(driver)).some((t) => t.includes("AI 服务连接中,消息未发送")), "the unsent toast");
    assert.equal(await chatText(driver), "还在吗");

    // Shown again, the panel starts the service, and the chat goes through.
    const agentItem = await agentToolbarItem(driver);
    await agentItem.click();
    await eventually(async () => (await driver.findElements(By.css("[aria-label='Agent 状态']"))).length === 0, "the panel hidden");
    await agentItem.click();
    await eventually(async () => (await glyph(driver)) === "⠿", "the connection open again");
    await chat(driver, frames, "还在吗");
    await eventually(async () => (await transcriptText(driver)).includes("收到：还在吗"), "the reply after the restart");

    // A reply's link opens outside; the window stays where it is.
    const address = await driver.getCurrentUrl();
    await chat(driver, frames, "/link https://example.com/agent-docs");
    const link = async () => (await driver.findElements(By.css("[aria-label='Agent 状态'] .is-assistant a[href='https://example.com/agent-docs']")))[0];
    await eventually(link, "the link");
    // The reply is drawn as plain text first and as Markdown once rendered: a click while the list
    // moves to its new bottom may land beside the link, and is given again.
    await actUntil(
      async () => (await link()).click(),
      () => dirs.launcher.launches().some((args) => args.includes("https://example.com/agent-docs")),
      "the link opened outside",
    );
    assert.equal(await driver.getCurrentUrl(), address);
    assert.equal(await glyph(driver), "⠿");
  },
  {
    prepare: (dirs) => {
      seed(dirs, { apiKey: API_KEY });
      installFakeAgent(dirs);
      dirs.frames = path.join(dirs.root, "frames.jsonl");
      dirs.launcher = launchRecorder(dirs.root);
    },
    env: (dirs) => ({ FAKE_AGENT_FRAMES: dirs.frames, ...dirs.launcher.env }),
  },
);

/** The agent service installed with a key, recording the frames the page sends; `nodes` on the canvas instead of the usual two. */
const chatting = (canvas, nodes) => ({
  prepare: (dirs) => {
    seed(dirs, { apiKey: API_KEY, canvas, nodes });
    installFakeAgent(dirs);
    dirs.frames = path.join(dirs.root, "frames.jsonl");
  },
  env: (dirs) => ({ FAKE_AGENT_FRAMES: dirs.frames }),
});

async function connected(driver, dirs) {
  await canvasReady(driver, WF);
  await eventually(async () => (await glyph(driver)) === "⠿", "the connection open");
  await eventually(() => framesSent(dirs.frames)[0], "the opening frame");
}

const INLINE_TEXT = { id: "t1", type: "text", position: { x: 0, y: 260 }, data: { label: "开场", kind: "text", content: "开头", width: 437, height: 169 } };
const STORED_TEXT = "旧的文字\n";

/** Sends a chat as the agent panel would, the focus left where it is; answers the page's answer to the tool it runs. */
async function toolFromAside(driver, frames, name, args) {
  const before = framesSent(frames).length;
  await driver.executeScript("window.__PARVEL_AUTOMATION__.sendChat(arguments[0], [])", `/tool ${name} ${JSON.stringify(args)}`);
  return eventually(() => framesSent(frames).slice(before).find((f) => f.type === "tool_completed" || f.type === "tool_failed"), `the answer of ${name}`);
}

/** Opens the editor of the node by a double-click on `target` in it. */
async function openTextEditor(driver, nodeId, target) {
  const node = `.react-flow__node[data-id="${nodeId}"]`;
  await eventually(async () => (await driver.findElements(By.css(`${node} ${target}`))).length > 0, `the text of ${nodeId} drawn`);
  const editor = By.css(`${node} textarea`);
  await actUntil(
    () => driver.actions().doubleClick(driver.findElement(By.css(`${node} ${target}`))).perform(),
    async () => (await driver.findElements(editor)).length > 0,
    `the editor of ${nodeId}`,
  );
  return driver.findElement(editor);
}

const toastShowing = async (driver, text) => (await driver.executeScript("return [...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.textContent)")).some((t) => t.includes(text));

appTest(
  "the agent's update of a text or a title whose editor is open is refused and the user told; the typing is kept and undone in one step",
  async ({ driver, dirs }) => {
    await connected(driver, dirs);
    const scriptOf = () => store(driver, "store.getState().nodes.find((n) => n.id === 'f1').data.script.md5");
    const contentOf = () => store(driver, "store.getState().nodes.find((n) => n.id === 't1').data.content");
    const refusedWith = (answer, id, field) => {
      assert.deepEqual([answer.type, answer.error_code], ["tool_failed", "write_failed"]);
      assert.equal(answer.message, `Node ${id} is being edited by the user (${field}); nothing was changed. Try again once they have closed its editor.`);
    };

    // The user types, the agent writes, the user types on and closes.
    const inline = await openTextEditor(driver, "t1", ".text-node__content");
    await inline.sendKeys(Key.END, "用户甲");
    await eventually(async () => (await contentOf()) === "开头用户甲", "the typing landed in the node");
    refusedWith(await toolFromAside(driver, dirs.frames, "update_canvas_node", { node_id: "t1", content: "AI 的开场" }), "t1", "content");
    await eventually(() => toastShowing(driver, "「开场」正在编辑，AI 的这次修改没有写入"), "the user told");
    await eventually(
      () => driver.executeScript("const toast = document.querySelector('[data-sonner-toast]'); return toast !== null && getComputedStyle(toast).opacity === '1'"),
      "the note shown whole",
    );
    await screenshotWhenPainted(driver, "agent-update-refused-while-editing");
    assert.equal(await inline.getAttribute("value"), "开头用户甲");
    await inline.sendKeys("用户乙", Key.ESCAPE);
    await eventually(async () => (await contentOf()) === "开头用户甲用户乙", "the typing committed");

    // The stored text: the agent writes as the editor opens, the user types and closes at once.
    const stored = await openTextEditor(driver, "f1", '[data-block="0"]');
    refusedWith(await toolFromAside(driver, dirs.frames, "update_canvas_node", { node_id: "f1", content: "AI 的稿" }), "f1", "script");
    await stored.sendKeys(Key.END, "用户丙", Key.ESCAPE);
    const typed = md5Of(STORED_TEXT + "用户丙");
    await eventually(async () => (await scriptOf()) === typed, "the typed text stored and named");
    assert.equal(fs.readFileSync(path.join(dirs.dataFolder, "canvases", WF, "scripts", `${typed}.txt`), "utf8"), STORED_TEXT + "用户丙");
    await eventually(() => {
      const saved = JSON.parse(fs.readFileSync(path.join(dirs.dataFolder, "canvases", WF, "canvas.json"), "utf8")).data.nodes;
      return saved.find((n) => n.id === "t1").data.content === "开头用户甲用户乙" && saved.find((n) => n.id === "f1").data.script.md5 === typed;
    }, "canvas.json holding both");

    // Undo goes back through what was committed, in order, and no further.
    const states = [];
    for (let step = 0; step < 3; step++) {
      await store(driver, "store.getState().undo()");
      states.push([await contentOf(), await scriptOf()]);
    }
    assert.deepEqual(states, [
      ["开头用户甲用户乙", md5Of(STORED_TEXT)],
      ["开头", md5Of(STORED_TEXT)],
      ["开头", md5Of(STORED_TEXT)],
    ]);

    // With the editor closed, the agent's update goes through.
    const retried = await toolFromAside(driver, dirs.frames, "update_canvas_node", { node_id: "t1", content: "AI 的开场" });
    assert.deepEqual(retried.result, { node_id: "t1", updated_fields: ["content"] });
    assert.equal(await contentOf(), "AI 的开场");

    // A title being edited is the user's too.
    const title = By.css('.react-flow__node[data-id="t1"] .node-title-input');
    await actUntil(
      () => driver.actions().doubleClick(driver.findElement(By.css('.react-flow__node[data-id="t1"] .node-title'))).perform(),
      async () => (await driver.findElements(title)).length > 0,
      "the title field",
    );
    refusedWith(await toolFromAside(driver, dirs.frames, "update_canvas_node", { node_id: "t1", label: "AI 的标题" }), "t1", "label");
    await driver.findElement(title).sendKeys(Key.END, "一", Key.ENTER);
    await eventually(async () => (await store(driver, "store.getState().nodes.find((n) => n.id === 't1').data.label")) === "开场一", "the title typed");
  },
  {
    prepare: (dirs) => {
      seedWithStoredText(dirs, STORED_TEXT, { others: [INLINE_TEXT] });
      seedSettings(dirs, { apiKey: API_KEY });
      installFakeAgent(dirs);
      dirs.frames = path.join(dirs.root, "frames.jsonl");
    },
    env: (dirs) => ({ FAKE_AGENT_FRAMES: dirs.frames }),
  },
);

/** Waits in the page for the transcript to show `text` (a part of a message), then for two frames drawn. */
async function shownAndDrawn(driver, text) {
  await driver.manage().setTimeouts({ script: PAGE_ANSWER_MS });
  const call = driver.executeAsyncScript(
    `const [text, done] = arguments;
     const transcript = () => document.querySelector("[aria-label='Agent 状态'] .agent-transcript");
     const drawn = () => requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
     if ((transcript()?.textContent ?? "").includes(text)) return drawn();
     const observer = new MutationObserver(() => {
       if (!(transcript()?.textContent ?? "").includes(text)) return;
       observer.disconnect();
       drawn();
     });
     observer.observe(document.body, { subtree: true, childList: true, characterData: true });`,
    text,
  );
  return answeredInTime(call, `${text} shown`);
}

/** Class lists of the transcript's message bodies that hold `text`. */
const bodiesHolding = (driver, text) =>
  driver.executeScript(
    "return [...document.querySelectorAll(\"[aria-label='Agent 状态'] .agent-message-body\")].filter((b) => b.textContent.includes(arguments[0])).map((b) => b.className)",
    text,
  );

appTest(
  "replies the Markdown library takes seconds or minutes on leave the page answering, shown as plain text",
  async ({ driver, dirs }) => {
    await connected(driver, dirs);
    await chat(driver, dirs.frames, "/hostile-long");
    assert.equal(await shownAndDrawn(driver, "*b_*b_*b_"), true);
    await chat(driver, dirs.frames, "/hostile");
    assert.equal(await shownAndDrawn(driver, "慢*b_*b_"), true);
    // Rendered away from the page, the short reply is given up after the renderer's time limit.
    await eventually(async () => {
      const classes = await bodiesHolding(driver, "慢*b_*b_");
      return classes.length === 1 && classes[0].includes("is-plain") && !classes[0].includes("is-pending");
    }, "the short reply shown as plain text");
    // A fresh renderer serves the next reply.
    await chat(driver, dirs.frames, "/link https://example.com/after");
    await eventually(async () => (await driver.findElements(By.css("[aria-label='Agent 状态'] .is-assistant a[href='https://example.com/after']"))).length === 1, "the next reply as Markdown");
    assert.equal(await glyph(driver), "⠿");
  },
  chatting(),
);

/** How far the transcript is from its bottom, in pixels, and whether it overflows at all. */
const transcriptScroll = (driver) =>
  driver.executeScript(
    `const list = document.querySelector("[aria-label='Agent 状态'] .agent-transcript");
     return { below: list.scrollHeight - list.scrollTop - list.clientHeight, overflows: list.scrollHeight > list.clientHeight };`,
  );

appTest(
  "the transcript follows the bottom over a chat of canvas tools",
  async ({ driver, dirs }) => {
    await connected(driver, dirs);
    for (let exchange = 1; exchange <= 8; exchange++) {
      const answer = await tool(driver, dirs.frames, "create_canvas_node", { node_type: "text", label: `第 ${exchange} 段`, content: "内容" });
      await eventually(async () => (await transcriptText(driver)).includes(answer.result.node_id), `the echo of exchange ${exchange}`);
      await eventually(async () => (await transcriptScroll(driver)).below <= 4, `the transcript at its bottom after exchange ${exchange}`);
    }
    assert.equal((await transcriptScroll(driver)).overflows, true);
  },
  chatting(),
);

appTest(
  "docked, the panel is a column beside the canvas: the canvas controls and the minimap stay clear of it and take clicks",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    const dock = await eventually(async () => (await driver.findElements(By.css("[aria-label='Agent 状态(停靠)']")))[0], "the docked panel");
    const dockLeft = (await dock.getRect()).x;
    const rightEdge = async (element) => {
      const box = await element.getRect();
      return box.x + box.width;
    };
    const minimap = await driver.findElement(By.css(".react-flow__minimap"));
    const controls = await driver.findElements(By.css(".canvas-controls button"));
    assert.equal(controls.length, 6);
    for (const element of [minimap, ...controls]) assert.ok((await rightEdge(element)) <= dockLeft, "a control under the docked panel");

    // A click that lands on anything else fails in the driver.
    await minimap.click();
    const control = (label) => driver.findElement(By.css(`.canvas-controls [aria-label='${label}']`));
    for (const [label, after] of [
      ["隐藏小地图", "显示小地图"],
      ["隐藏节点连线", "显示节点连线"],
      ["关闭网格吸附", "开启网格吸附"],
    ]) {
      await (await control(label)).click();
      await control(after);
    }
    await (await control("切换素材显示方式")).click();
    await eventually(async () => (await (await control("切换素材显示方式")).getAttribute("title")) === "切换为缩略图", "the reference display switched");
    await (await control("快捷键速查")).click();
    await driver.findElement(By.css("[role='dialog'][aria-label='快捷键速查']"));
    await driver.findElement(By.css("[aria-label='关闭快捷键速查']")).click();
    await (await control("缩放选项")).click();
  },
  chatting({ agentPanelMode: "dock", showMinimap: true }),
);

/** The highest resident memory any of the application's web processes has had, in MiB. */
function webProcessPeakMib(app) {
  let peak = 0;
  for (const entry of fs.readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent !== app.pid() || !fs.readFileSync(`/proc/${entry}/comm`, "utf8").startsWith("WebKitWebProces")) continue;
      const highWater = /VmHWM:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${entry}/status`, "utf8"));
      peak = Math.max(peak, Number(highWater[1]) / 1024);
    } catch {
      // gone meanwhile
    }
  }
  return peak;
}

const twoFramesDrawn = (driver) =>
  driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));");

const LARGE_NODE = { id: "big", type: "text", position: { x: 0, y: 0 }, data: { label: "长文", content: "long text ".repeat(100_000) } };

appTest(
  "a call naming one large node a hundred times is refused at once, the page answering and its memory kept",
  async (app) => {
    const { driver, dirs } = app;
    await connected(driver, dirs);
    const peakBefore = webProcessPeakMib(app);
    assert.ok(peakBefore > 0, "the web process found");
    // Its answer would hold the node's million characters a hundred times.
    const answer = await tool(driver, dirs.frames, "get_node_content", { node_ids: Array(100).fill("big") });
    assert.deepEqual([answer.type, answer.error_code], ["tool_failed", "write_failed"]);
    assert.match(answer.message, /^Answer too large: the 100 entries asked for hold more than \d+ bytes/);
    assert.equal(await answeredInTime(twoFramesDrawn(driver), "two frames after the refusal", WAIT_LIMIT_MS), true);
    const grown = webProcessPeakMib(app) - peakBefore;
    assert.ok(grown < 100, `the web process's peak grew by ${grown} MiB`);
  },
  chatting(undefined, [LARGE_NODE]),
);

appTest(
  "a flood of short messages is shown to its last, and the closed connection too, soon after the agent stops",
  async ({ driver, dirs }) => {
    await connected(driver, dirs);
    const flood = 20_000;
    // The service is started again soon after it ends: every glyph shown is kept.
    await recordTexts(driver, "__glyphs", "[aria-label='Agent 状态'] .agent-panel-glyph");
    // The stand-in sends them all at once, then ends.
    await chat(driver, dirs.frames, `/flood ${flood}`);
    await eventually(
      async () =>
        (await driver.executeScript("return window.__glyphs")).includes("✕") && (await transcriptText(driver)).includes(`洪水第 ${flood} 条`),
      "the closed glyph and the last message",
    );
  },
  chatting(),
);

appTest(
  "a creation or an update carrying a text longer than a text node's editor opens is refused, and nothing is created or changed",
  async ({ driver, dirs }) => {
    await connected(driver, dirs);
    const tooLong = { $repeat: ["字", 2_000_001] };
    const refusal = ["tool_failed", "write_failed", "Content too long: 2000001 characters, at most 2000000"];
    const created = await tool(driver, dirs.frames, "create_canvas_node", { node_type: "text", label: "长文", content: tooLong });
    assert.deepEqual([created.type, created.error_code, created.message], refusal);
    const updated = await tool(driver, dirs.frames, "update_canvas_node", { node_id: "t1", content: tooLong });
    assert.deepEqual([updated.type, updated.error_code, updated.message], refusal);
    assert.deepEqual(await store(driver, "store.getState().nodes.map((n) => [n.id, n.data.content])"), [["t1", "第一幕"], ["t2", "第二幕"]]);
    assert.equal(await store(driver, "store.getState().pastStates.length"), 0);
  },
  chatting(),
);

/** Waits in the page for node `id`'s body to draw a block holding text, then for two frames; answers the block's paragraphs' text node counts. */
function blockDrawnAndFrames(driver, id) {
  return driver.executeAsyncScript(
    `const [id, done] = arguments;
     const block = () => [...document.querySelectorAll(\`.react-flow__node[data-id="\${id}"] .text-node-vblock\`)].find((b) => b.textContent.length > 0);
     const drawn = () => {
       const counts = [...block().querySelectorAll("p")].map((p) => [...p.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).length);
       requestAnimationFrame(() => requestAnimationFrame(() => done(counts)));
     };
     if (block()) return drawn();
     const observer = new MutationObserver(() => {
       if (!block()) return;
       observer.disconnect();
       drawn();
     });
     observer.observe(document.body, { subtree: true, childList: true });`,
    id,
  );
}

appTest(
  "a text of one line of over a million control characters created by the agent is drawn while the page answers",
  async ({ driver, dirs }) => {
    await connected(driver, dirs);
    // As long as a frame of the agent's may carry: each control character is six bytes in JSON.
    const created = await tool(driver, dirs.frames, "create_canvas_node", { node_type: "text", label: "控制字符", content: { $repeat: ["\u0001", 1_300_000] } });
    assert.equal(created.type, "tool_completed");
    await driver.manage().setTimeouts({ script: PAGE_ANSWER_MS });
    // The line is laid out as one text: the engine's parser cut it into many, whose layout took 20-40 s.
    assert.deepEqual(await answeredInTime(blockDrawnAndFrames(driver, created.result.node_id), "the node drawn and two frames after"), [1]);
    await screenshotWhenPainted(driver, "agent-control-characters-node");
  },
  chatting(),
);

/** The transcript's last drawn row's text when the list is at its bottom and that row is the list's last one, else null. */
const lastRowAtBottom = (driver) =>
  driver.executeScript(
    `const list = document.querySelector("[aria-label='Agent 状态'] .agent-transcript");
     const rows = [...(list?.querySelectorAll(".agent-transcript-row") ?? [])];
     if (rows.length === 0 || list.scrollHeight - list.scrollTop - list.clientHeight > 4) return null;
     const last = rows.reduce((a, b) => (Number(b.dataset.index) > Number(a.dataset.index) ? b : a));
     const box = last.getBoundingClientRect(), view = list.getBoundingClientRect();
     return box.bottom <= view.bottom + 1 && box.bottom > view.top + 1 ? last.textContent : null;`,
  );

appTest(
  "a flood of huge messages: each kept to its start with a note saying how much is left out, the last one drawn while the page answers",
  async ({ driver, dirs }) => {
    await connected(driver, dirs);
    const count = 30;
    await chat(driver, dirs.frames, `/flood-long ${count} 5300000`);
    // Every message taken in, kept or counted as given way, after the user's own.
    const taken = () => driver.executeScript("const state = window.__PARVEL_AUTOMATION__.agentState; return state.transcript.getState().length + state.droppedEntries.getState()");
    // The page answers throughout: each look waits for two frames drawn.
    await eventually(async () => (await answeredInTime(twoFramesDrawn(driver), "two frames while the messages come")) && (await taken()) === count + 1, `${count} messages taken in`);
    const last = await eventually(() => lastRowAtBottom(driver), "the last message's end drawn at the bottom");
    assert.match(last, /^这条消息过长，只显示了前 \d+ 字，其后 \d+ 字未显示$/);
    assert.equal(await answeredInTime(twoFramesDrawn(driver), "two frames after the flood"), true);
    await screenshotWhenPainted(driver, "agent-transcript-cut-message");
  },
  chatting({ agentPanelSize: { width: 520, height: 420 } }),
);
