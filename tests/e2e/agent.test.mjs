// The local agent from the page: installing and starting its service, and the chat panel.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { By } from "selenium-webdriver";
import { agentRuns, FAKE_AGENT, installFakeAgent } from "./support/agent.mjs";
import { appTest, eventually } from "./support/app.mjs";
import { withOwnBackend } from "./support/backend.mjs";
import { canvasReady, seedWorkflows } from "./support/canvasView.mjs";

const WF = "wf-1700000000000";
const API_KEY = "sk-test-agent-key";

const NODES = [
  { id: "t1", type: "text", position: { x: 0, y: 0 }, data: { label: "大纲", content: "第一幕", kind: "outline" } },
  { id: "t2", type: "text", position: { x: 400, y: 0 }, data: { label: "剧本", content: "第二幕", kind: "script" } },
];

/** One workflow on the canvas; with `apiKey`, the AI settings hold that key. */
function seed(dirs, { apiKey } = {}) {
  seedWorkflows(dirs, [{ id: WF, name: "智能体", nodes: NODES, edges: [] }]);
  if (!apiKey) return;
  const file = path.join(dirs.dataFolder, "parvel2-store.json");
  const stored = JSON.parse(fs.readFileSync(file, "utf8"));
  fs.writeFileSync(file, JSON.stringify({ ...stored, settings: { ai: { apiKey, baseUrl: "https://api.example.test", model: "m-1" } } }));
}

/** Keeps every toast text the page shows from now on, however briefly, in window.__toastTexts. */
function recordToasts(driver) {
  return driver.executeScript(`
    window.__toastTexts = [];
    const seen = (node) => node.querySelectorAll?.("[data-sonner-toast]").forEach((t) => window.__toastTexts.push(t.textContent));
    new MutationObserver((records) => {
      for (const record of records) {
        if (record.target.closest?.("[data-sonner-toast]")) window.__toastTexts.push(record.target.closest("[data-sonner-toast]").textContent);
        record.addedNodes.forEach((node) => node.nodeType === 1 && (node.matches("[data-sonner-toast]") ? window.__toastTexts.push(node.textContent) : seen(node)));
      }
    }).observe(document.body, { subtree: true, childList: true, characterData: true });`);
}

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

appTest(
  "the agent service is installed from the prompt with its progress shown, and then asks for a key",
  async ({ driver, dirs }) => {
    await dirs.backend.control("agent-package", "PUT", { version: "1.2.0", executable: FAKE_AGENT });
    await canvasReady(driver, WF);
    await recordToasts(driver);
    await pressInDialog(driver, "Agent 服务尚未安装", "安装");
    await dialogTitled(driver, "AI 服务未配置 API 密钥");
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
