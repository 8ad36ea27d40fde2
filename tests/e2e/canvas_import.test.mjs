import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { By, Key } from "selenium-webdriver";
import { AGENT_PANEL_HIDDEN, appTest, eventually, saveScreenshot, splashGone } from "./support/app.mjs";
import { SHOWN_MATRIX } from "./support/canvasView.mjs";
import { dropEnv, playDrop } from "./support/drops.mjs";
import { pngOf } from "./support/png.mjs";
import { openWorkflowWindowPage } from "./support/windows.mjs";

const WF = "wf-1700000000000";
const MIB = 1024 * 1024;
// A 4 x 4 red picture.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEElEQVR4nGP4z8AARwzEcQCukw/x0F8jngAAAABJRU5ErkJggg==",
  "base64",
);

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "parvel-e2e-import-"));
const dropPipe = path.join(scratch, "drops");
const dialogScript = path.join(scratch, "dialogs.jsonl");

/** Writes a file of the scratch folder (its folders too) and answers its path. */
function scratchFile(name, content) {
  const file = path.join(scratch, name);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, content);
  return file;
}

function seedWorkflow(dirs) {
  const folder = path.join(dirs.dataFolder, "canvases", WF);
  fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
  fs.writeFileSync(path.join(folder, "canvas.json"), JSON.stringify({ data: { nodes: [], edges: [] } }));
  const index = [{ id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1 }];
  fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-workflows.json"), JSON.stringify({ index }));
  // The chat panel's prompt to install its service would stand over the canvas and take the drops.
  fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), JSON.stringify(AGENT_PANEL_HIDDEN));
}

/** Opens the workflow's window and waits until its canvas shows it. */
async function openCanvas(driver) {
  await splashGone(driver);
  await openWorkflowWindowPage(driver, WF);
  await splashGone(driver);
  await eventually(
    () => driver.executeScript("return window.__PARVEL_AUTOMATION__.canvasStore.getState().workflowId === arguments[0]", WF),
    "the workflow in the canvas store",
  );
  await eventually(() => driver.executeScript("return !!document.querySelector('.react-flow__pane')"), "the canvas");
}

/** A client point in the middle of the canvas, and the canvas point under it. */
function canvasPoint(driver) {
  return driver.executeScript(`${SHOWN_MATRIX}
    const pane = document.querySelector(".react-flow__pane").getBoundingClientRect();
    const client = { x: Math.round(pane.left + pane.width / 2), y: Math.round(pane.top + pane.height / 2) };
    const matrix = shownMatrix();
    const canvas = { x: (client.x - pane.left - matrix.e) / matrix.a, y: (client.y - pane.top - matrix.f) / matrix.d };
    return { client, canvas, ratio: window.devicePixelRatio || 1 };`);
}

const nodesOf = (driver) => driver.executeScript("return window.__PARVEL_AUTOMATION__.canvasStore.getState().nodes");

/** Waits until the canvas's nodes pass the check; answers them. */
function nodesWhen(driver, check, what) {
  return eventually(async () => {
    const nodes = await nodesOf(driver);
    return check(nodes) && nodes;
  }, what);
}
const manifestOf = (dirs, key) =>
  JSON.parse(fs.readFileSync(path.join(dirs.dataFolder, "canvases", WF, "canvas.json"), "utf8"))[key] ?? [];
const snap = (v) => Math.round(v / 15) * 15;

/** The nodes are of these types and labels, in order, the first at the snapped point and each next one 30 px further. */
function assertImportedAt(nodes, canvas, expected) {
  const at = { x: snap(canvas.x), y: snap(canvas.y) };
  assert.deepEqual(
    nodes.map((n) => [n.type, n.data.label, n.position]),
    expected.map(([type, label], i) => [type, label, { x: at.x + 30 * i, y: at.y + 30 * i }]),
  );
}

appTest(
  "three dropped files: the oversized image is skipped with a toast, the other two become nodes and are stored",
  async ({ driver, dirs }) => {
    await openCanvas(driver);
    const big = scratchFile("big.png", "");
    fs.truncateSync(big, 21 * MIB);
    const film = scratchFile("film.mp4", "not really a film");
    const notes = scratchFile("notes.txt", "第一场\n".repeat(100));

    const { client, canvas, ratio } = await canvasPoint(driver);
    const drop = { window: `wf-${WF}`, paths: [big, film, notes], x: client.x * ratio, y: client.y * ratio };
    await playDrop(dropPipe, drop);

    const nodes = await nodesWhen(driver, (found) => found.length === 2, "two nodes");
    assertImportedAt(nodes, canvas, [
      ["video", "film"],
      ["text", "notes"],
    ]);
    const toast = "文件超过大小上限,已跳过：「big.png」超出 21.0 MB / 上限 20 MB";
    await eventually(() => driver.executeScript("return document.body.innerText.includes(arguments[0])", toast), "the size toast");

    const stored = await eventually(async () => {
      const [video, text] = await nodesOf(driver);
      return video.data.video?.md5 && text.data.script?.md5 && { video: video.data.video, script: text.data.script };
    }, "both files stored");
    const md5 = (file) => crypto.createHash("md5").update(fs.readFileSync(file)).digest("hex");
    assert.deepEqual(stored.video, { md5: md5(film), ext: "mp4", size: fs.statSync(film).size });
    assert.equal(stored.script.md5, md5(notes));
    assert.ok(fs.existsSync(path.join(dirs.dataFolder, "canvases", WF, "videos", `${md5(film)}.mp4`)));
    await eventually(() => manifestOf(dirs, "script-manifest").some((e) => e.md5 === md5(notes)), "the script manifest");
  },
  { prepare: seedWorkflow, env: dropEnv(dropPipe) },
);

/** Runs `body` while another program owns the clipboard with the file's content as the one type. */
async function withClipboard(type, file, body) {
  const xclip = spawn("xclip", ["-quiet", "-selection", "clipboard", "-t", type, "-i", file], { stdio: "ignore" });
  try {
    await body();
  } finally {
    xclip.kill();
  }
}

/** Moves the pointer to the middle of the canvas and presses Ctrl+V there; answers the points. */
async function pasteOnCanvas(driver) {
  const point = await canvasPoint(driver);
  await driver.actions().move({ x: point.client.x, y: point.client.y, origin: "viewport" }).perform();
  await driver.actions().keyDown(Key.CONTROL).sendKeys("v").keyUp(Key.CONTROL).perform();
  return point;
}

appTest(
  "a picture on the clipboard pastes as an image node stored from its bytes",
  async ({ driver, dirs }) => {
    await openCanvas(driver);
    const picture = scratchFile("clip.png", PNG);
    // The picture alone, as after a screenshot.
    await withClipboard("image/png", picture, async () => {
      await pasteOnCanvas(driver);

      const stored = (found) => found.length === 1 && found[0].data.image?.md5;
      const [node] = await nodesWhen(driver, stored, "the pasted image stored");
      assert.equal(node.type, "image");
      const t = node.data.label.match(/^image-(\d+)$/)?.[1];
      assert.ok(t, node.data.label);
      assert.equal(node.selected, true);
      const md5 = crypto.createHash("md5").update(PNG).digest("hex");
      assert.deepEqual(node.data.image, { md5, ext: "png", size: PNG.length });
      const entry = await eventually(() => manifestOf(dirs, "image-manifest").find((e) => e.md5 === md5), "the image manifest");
      // Stored from the bytes: named after the paste, not after a file.
      assert.equal(entry.name, `paste-${t}.png`);
      assert.deepEqual(fs.readFileSync(entry.path), PNG);
    });
  },
  { prepare: seedWorkflow },
);

appTest(
  "files copied in a file manager paste like a drop at the pointer, without the node payload file",
  async ({ driver }) => {
    await openCanvas(driver);
    const picture = scratchFile("copied.png", PNG);
    const payloadFile = scratchFile("clipboard/clipboard-nodes.json", JSON.stringify({ version: 1, nodes: [], edges: [] }));
    const uris = scratchFile("uris.txt", [picture, payloadFile].map((p) => `file://${p}`).join("\r\n") + "\r\n");
    await withClipboard("text/uri-list", uris, async () => {
      const { canvas } = await pasteOnCanvas(driver);
      const stored = (found) => found.length > 0 && found[0].data.image?.md5;
      const nodes = await nodesWhen(driver, stored, "the copied picture imported and stored");
      assertImportedAt(nodes, canvas, [["image", "copied"]]);
    });
  },
  { prepare: seedWorkflow },
);

appTest(
  "上传 in the canvas menu imports the chosen files where the menu was opened",
  async ({ driver }) => {
    await openCanvas(driver);
    const picture = scratchFile("upload.png", PNG);
    const outline = scratchFile("大纲.md", "# 第一集");
    fs.writeFileSync(dialogScript, JSON.stringify([picture, outline]) + "\n");

    const { client, canvas } = await canvasPoint(driver);
    await driver.actions().move({ x: client.x, y: client.y, origin: "viewport" }).contextClick().perform();
    await (await driver.findElement(By.xpath("//button[@role='menuitem' and text()='上传']"))).click();

    const stored = (found) => found.length === 2 && found.every((n) => n.data.image?.md5 || n.data.script?.md5);
    const nodes = await nodesWhen(driver, stored, "both files imported and stored");
    assertImportedAt(nodes, canvas, [
      ["image", "upload"],
      ["text", "大纲"],
    ]);
    const [request] = fs.readFileSync(`${dialogScript}.requests`, "utf8").trim().split("\n").map((l) => JSON.parse(l));
    assert.equal(request.options.title, "上传文件");
    assert.equal(request.options.multiple, true);
    assert.deepEqual(request.options.filters, [
      {
        name: "文件",
        extensions: "txt md json png jpg jpeg gif webp bmp svg mp4 webm mov mkv avi m4v mp3 wav ogg m4a flac aac wma opus".split(" "),
      },
    ]);
  },
  { prepare: seedWorkflow, env: { PARVEL_TEST_DIALOG_SCRIPT: dialogScript } },
);

appTest(
  "a dropped 50 MiB Markdown file is shown to its end, and editing it is refused at the limit",
  async ({ driver }) => {
    await openCanvas(driver);
    const scene = (i) => `## 第 ${i} 场\n\n雨夜,街道空无一人。她走过关门的店铺,停在车站前。\n\n`;
    const parts = [];
    let size = 0;
    for (let i = 0; size < 50 * MIB - 200; i++) {
      const piece = scene(i);
      parts.push(piece);
      size += Buffer.byteLength(piece);
    }
    const big = scratchFile("长剧本.md", parts.join(""));

    const { client, ratio } = await canvasPoint(driver);
    await playDrop(dropPipe, { window: `wf-${WF}`, paths: [big], x: client.x * ratio, y: client.y * ratio });
    await nodesWhen(driver, (found) => found.length === 1 && found[0].data.script?.md5, "the stored script");

    // Fitted, the node is drawn in full detail.
    await driver.findElement(By.css('[aria-label="缩放选项"]')).click();
    await eventually(async () => (await driver.findElements(By.css(".text-node .large-text [data-block]"))).length > 0, "the text drawn");
    await driver.executeScript("const list = document.querySelector('.text-node .large-text'); list.scrollTop = list.scrollHeight;");
    const lastScene = `第 ${parts.length - 1} 场`;
    await eventually(
      () => driver.executeScript("return document.querySelector('.text-node .large-text').innerText.includes(arguments[0])", lastScene),
      "the end of the text drawn",
    );

    await driver.actions().doubleClick(driver.findElement(By.css(".text-node .large-text [data-block]"))).perform();
    await eventually(() => driver.executeScript("return document.body.innerText.includes('编辑上限 200 万字')"), "the limit toast");
    assert.equal((await driver.findElements(By.css(".text-node textarea"))).length, 0);
  },
  { prepare: seedWorkflow, env: dropEnv(dropPipe) },
);

/** Whether two canvas boxes {x, y, width, height} share any area. */
const overlapping = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

appTest(
  "a grid arranged right after dropping many pictures spaces them for the sizes they take once stored, none covering another",
  async ({ driver }) => {
    await openCanvas(driver);
    // 800 x 600 pictures: each node starts at 480 x 270 and grows to 480 x 360 once its file is read.
    const count = 60;
    const paths = Array.from({ length: count }, (_, i) => {
      const rgba = Buffer.alloc(800 * 600 * 4, 255);
      for (let p = 0; p < rgba.length; p += 4) rgba[p] = (i * 4) % 256;
      return scratchFile(`照片 ${i + 1}.png`, pngOf(800, 600, rgba));
    });
    const pane = await driver.findElement(By.css(".react-flow__pane")).getRect();
    const ratio = await driver.executeScript("return window.devicePixelRatio || 1");
    // Right of the left toolbar, so that the selection box starts on the empty pane.
    const at = { x: Math.round(pane.x + 240), y: Math.round(pane.y + 120) };
    await playDrop(dropPipe, { window: `wf-${WF}`, paths, x: at.x * ratio, y: at.y * ratio });
    await nodesWhen(driver, (found) => found.length === count, "a node for every picture");

    // A selection box over the cascade of new nodes, from the empty pane above and left of it.
    const viewport = await driver.executeScript(`${SHOWN_MATRIX} const m = shownMatrix(); return { x: m.e, y: m.f, zoom: m.a };`);
    const screen = (x, y) => ({ x: Math.round(pane.x + viewport.x + x * viewport.zoom), y: Math.round(pane.y + viewport.y + y * viewport.zoom) });
    const nodes = await nodesOf(driver);
    const right = Math.max(...nodes.map((n) => n.position.x + 480));
    const bottom = Math.max(...nodes.map((n) => n.position.y + 400));
    const left = Math.min(...nodes.map((n) => n.position.x));
    const top = Math.min(...nodes.map((n) => n.position.y));
    const from = screen(left - 40 / viewport.zoom, top - 40 / viewport.zoom);
    await driver.actions().move(from).press().move({ ...screen(right, bottom), duration: 300 }).release().perform();
    await nodesWhen(driver, (found) => found.every((n) => n.selected), "every new node selected");
    const layout = await eventually(async () => (await driver.findElements(By.xpath('//button[normalize-space()="布局"]')))[0], "the 布局 button");
    await layout.click();
    const grid = await eventually(async () => (await driver.findElements(By.xpath('//*[normalize-space()="宫格排列"]')))[0], "the 宫格排列 entry");
    await grid.click();

    // Once every picture is stored and measured, the grid stands 40 apart by the grown size.
    const boxesOf = (found) => found.map((n) => ({ id: n.id, x: n.position.x, y: n.position.y, width: n.data.width, height: n.data.height }));
    const settled = await nodesWhen(
      driver,
      (found) => found.every((n) => n.data.image?.md5 && n.data.height === 360) && new Set(found.map((n) => n.position.y)).size === 8,
      "every picture stored and sized, in 8 rows",
    );
    const boxes = boxesOf(settled);
    const rows = [...new Set(boxes.map((b) => b.y))].sort((a, b) => a - b);
    assert.deepEqual(rows.slice(1).map((y, i) => y - rows[i]), new Array(7).fill(400));
    for (const [i, a] of boxes.entries()) {
      for (const b of boxes.slice(i + 1)) assert.ok(!overlapping(a, b), `${JSON.stringify(a)} covers ${JSON.stringify(b)}`);
    }
    await saveScreenshot(driver, "grid arranged after a bulk drop");
  },
  { prepare: seedWorkflow, env: dropEnv(dropPipe) },
);
