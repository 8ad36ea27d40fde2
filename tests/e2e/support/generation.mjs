// Generation tasks for end-to-end tests and benchmarks: a user logged in at the backend stand-in,
// tasks made there, and the task records the application keeps for them, seeded into its store;
// and the node's generation panel driven as a user would.
import fs from "node:fs";
import path from "node:path";
import { By } from "selenium-webdriver";
import { eventually } from "./app.mjs";

export const STORE_FILE = "parvel2-store.json";

/** Logs in at the stand-in as a client of its own would; answers the user token. */
export async function userToken(backend, email = "ming@example.com", password = "pw-Secret-42") {
  const response = await fetch(`${backend.base}/api/auth/email-login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, password }),
  });
  if (!response.ok) throw new Error(`login at the stand-in: ${response.status}`);
  return (await response.json()).token;
}

/** Makes a task at the stand-in with the key, as the page's generate request would; answers its id. */
export async function createStandInTask(backend, token, key, { model = "gpt-image-2", params = { prompt: "一只猫" } } = {}) {
  const response = await fetch(`${backend.base}/api/media/${encodeURIComponent(model)}/generate`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}`, "Idempotency-Key": key },
    body: JSON.stringify(params),
  });
  if (!response.ok) throw new Error(`generate at the stand-in: ${response.status} ${await response.text()}`);
  return (await response.json()).taskId;
}

/** The stored record of a task the main window follows, as it leaves it once the backend took the task. */
export function runningRecord({ clientTaskId, workflowId, nodeId, serverTaskId, kind = "image", model = "gpt-image-2", at = Date.now() }) {
  return {
    clientTaskId,
    // Nothing reads it back: the records of every user are followed alike.
    userId: "seeded",
    workflowId,
    nodeId,
    kind,
    model,
    params: { prompt: "一只猫" },
    phase: "running",
    serverTaskId,
    createdAt: at,
    updatedAt: at,
    poll: { nextAt: at, attempts: 0 },
    applied: false,
    ownerWindow: "main",
  };
}

/** Adds the values to the application's store file (after `seedWorkflows`, which writes it). */
export function addToStore(dirs, values) {
  const file = path.join(dirs.dataFolder, STORE_FILE);
  const stored = fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, "utf8")) : {};
  fs.writeFileSync(file, JSON.stringify({ ...stored, ...values }));
}

/** The application's store file as last written, or null while it cannot be read. */
export function readStore(dirs) {
  try {
    return JSON.parse(fs.readFileSync(path.join(dirs.dataFolder, STORE_FILE), "utf8"));
  } catch {
    return null;
  }
}

/** The stored task record with the id, or undefined. */
export function storedTask(dirs, clientTaskId) {
  return readStore(dirs)?.["generation-tasks"]?.find((task) => task.clientTaskId === clientTaskId);
}

/** The first element matching the selector inside the node's element, once it is there. */
export function inNode(driver, nodeId, css, what = css) {
  return eventually(async () => (await driver.findElements(By.css(`.react-flow__node[data-id="${nodeId}"] ${css}`)))[0], what);
}

/** Selects the node by its header, which shows its generation panel. */
export async function openPanel(driver, nodeId) {
  await (await inNode(driver, nodeId, ".media-node__header", "the node's header")).click();
  return inNode(driver, nodeId, ".gen-panel", "the node's generation panel");
}

/** Types the prompt into the open panel's prompt field. */
export async function typePrompt(driver, nodeId, text) {
  const field = await inNode(driver, nodeId, ".gen-panel .cm-content", "the prompt field");
  await field.click();
  await field.sendKeys(text);
}

/** Opens a picker of the panel by its trigger (unless it is open) and clicks the entry whose text includes the label. */
export async function pickInPanel(driver, nodeId, trigger, entry, label) {
  if ((await driver.findElements(By.css(entry))).length === 0) await (await inNode(driver, nodeId, `.gen-panel ${trigger}`)).click();
  const button = await eventually(async () => {
    for (const candidate of await driver.findElements(By.css(entry))) if ((await candidate.getText()).includes(label)) return candidate;
    return null;
  }, `the entry ${label}`);
  await button.click();
}

export const pickModel = (driver, nodeId, name) => pickInPanel(driver, nodeId, ".gen-model__trigger", ".gen-model__option", name);
export const pickParam = (driver, nodeId, label) => pickInPanel(driver, nodeId, ".gen-params__trigger", ".gen-param__option", label);

/** Closes the parameter picker, which stays open while values are picked, by its trigger. */
export async function closeParams(driver, nodeId) {
  if ((await driver.findElements(By.css(".gen-params__panel"))).length > 0) await (await inNode(driver, nodeId, ".gen-panel .gen-params__trigger")).click();
}

/** The price the open panel shows ("⚡15"), or null. */
export async function shownPrice(driver, nodeId) {
  const found = await driver.findElements(By.css(`.react-flow__node[data-id="${nodeId}"] .gen-panel .gen-price`));
  return found.length ? found[0].getText() : null;
}

/** Selects the node, types the prompt into its panel and clicks its generate button. */
export async function generateFromPanel(driver, nodeId, prompt) {
  await openPanel(driver, nodeId);
  await typePrompt(driver, nodeId, prompt);
  await clickGenerate(driver, nodeId);
}

/** Clicks the panel's generate button (its wrapper, which also hears clicks on a disabled button). */
export async function clickGenerate(driver, nodeId) {
  await (await inNode(driver, nodeId, ".gen-panel .gen-generate", "the generate button")).click();
}
