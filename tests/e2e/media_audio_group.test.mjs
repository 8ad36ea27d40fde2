import assert from "node:assert/strict";
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { By, Key } from "selenium-webdriver";
import { appTest, eventually, inputUntilTaken } from "./support/app.mjs";
import { SHOWN_MATRIX, canvasReady, nodeElement, seedWorkflows, storeState } from "./support/canvasView.mjs";
import { makeMedia } from "./support/canvas_media.mjs";

const WF = "wf-1700000000000";
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "parvel-e2e-audio-group-"));
const dialogScript = path.join(scratch, "dialogs.jsonl");

const nodeData = (driver, id) => storeState(driver, `state.nodes.find((n) => n.id === ${JSON.stringify(id)})`);

appTest(
  "a WAV uploaded into an empty audio node: the overlay holds until the waveform is cached, then a Space tap plays it",
  async ({ driver, dirs }) => {
    // Long enough that the page takes a while to decode it for its waveform.
    const wav = makeMedia(scratch, "乐句.wav", "sine=frequency=440:duration=30:sample_rate=44100", ["-ac", "2"]);
    const md5 = crypto.createHash("md5").update(fs.readFileSync(wav)).digest("hex");
    const cached = path.join(dirs.dataFolder, "canvases", WF, "audio", `${md5}.json`);
    fs.writeFileSync(dialogScript, JSON.stringify(wav) + "\n");
    await canvasReady(driver, WF);

    // Every show and hide of the overlay, timed in the page, from before the upload on.
    await driver.executeScript(`
      const node = document.querySelector('.react-flow__node[data-id="s1"]');
      const log = (window.__overlayLog = []);
      let shown = false;
      const look = () => {
        const now = node.innerText.includes("上传中");
        if (now !== shown) log.push({ shown: (shown = now), at: Date.now() });
      };
      new MutationObserver(look).observe(node, { subtree: true, childList: true, characterData: true });
      const store = window.__PARVEL_AUTOMATION__.canvasStore;
      store.subscribe((state) => {
        if (!window.__storedAt && state.nodes.find((n) => n.id === "s1")?.data.audio) window.__storedAt = Date.now();
      });`);
    await driver.findElement(By.xpath('//*[@data-id="s1"]//button[contains(., "点击 · 上传音频")]')).click();

    await eventually(async () => (await nodeData(driver, "s1")).data.audio?.md5 === md5, "the file stored in the node");
    await eventually(() => fs.existsSync(cached), "the waveform cached");
    const shownWaveform = By.css('.react-flow__node[data-id="s1"] canvas[data-waveform]');
    await eventually(async () => (await driver.findElements(shownWaveform)).length > 0, "the waveform drawn");
    const { log, storedAt } = await eventually(async () => {
      const state = await driver.executeScript("return { log: window.__overlayLog, storedAt: window.__storedAt }");
      return state.log.length >= 2 && !state.log.at(-1).shown && state;
    }, "the overlay gone");

    const cachedAt = fs.statSync(cached).mtimeMs;
    // One stretch of overlay: it came up with the stored file and went only once the waveform was written.
    assert.equal(log.length, 2, JSON.stringify(log));
    assert.ok(log[0].shown && log[0].at - storedAt < 1000, JSON.stringify({ log, storedAt }));
    assert.ok(log[1].at >= Math.floor(cachedAt), JSON.stringify({ log, cachedAt }));
    assert.ok(log[1].at - log[0].at > 0);
    const request = JSON.parse(fs.readFileSync(`${dialogScript}.requests`, "utf8").trim().split("\n")[0]);
    assert.equal(request.options.title, "选择音频");

    // Select the node by its title, then tap Space.
    await driver.findElement(By.css('.react-flow__node[data-id="s1"] .node-title')).click();
    await eventually(async () => (await nodeData(driver, "s1")).selected === true, "the node selected");
    // A tap a busy machine stretches past a tap changes nothing; once taken, the node's element
    // has its source.
    await inputUntilTaken(
      () => driver.actions().keyDown(Key.SPACE).keyUp(Key.SPACE).perform(),
      () => driver.executeScript(`return !!document.querySelector('.react-flow__node[data-id="s1"] audio[src]')`),
      "the Space tap taken",
      { tryMs: 5000 },
    );
    const playButton = By.css('.react-flow__node[data-id="s1"] .audio-node__play');
    await eventually(async () => (await driver.findElement(playButton).getText()) === "暂停", "playing");
    await eventually(
      () => driver.executeScript(`const audio = document.querySelector('.react-flow__node[data-id="s1"] audio'); return !!audio && !audio.paused && audio.currentTime > 0;`),
      "the audio advancing",
    );
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [
        { id: WF, name: "工作流 1", nodes: [{ id: "s1", type: "audio", position: { x: 200, y: 200 }, data: { label: "旁白", audio: null } }] },
      ]),
    env: { PARVEL_TEST_DIALOG_SCRIPT: dialogScript },
  },
);

appTest(
  "a group resized in several steps comes back to its size with one undo",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    const size = async () => {
      const group = await nodeData(driver, "g1");
      return { width: group.width, height: group.height };
    };
    // Its member covers the middle: click near its lower left corner.
    const box = await nodeElement(driver, "g1").getRect();
    await driver.actions().move({ x: Math.round(box.x + 10), y: Math.round(box.y + box.height - 10) }).click().perform();
    await eventually(async () => (await nodeData(driver, "g1")).selected === true, "the group selected");
    const corner = By.css('.react-flow__node[data-id="g1"] .react-flow__resize-control.handle.bottom.right');
    const handle = await eventually(async () => (await driver.findElements(corner))[0], "the resize handle");
    const steps = await storeState(driver, "state.pastStates.length");

    const actions = driver.actions().move({ origin: handle }).press();
    for (let i = 1; i <= 4; i++) actions.move({ origin: handle, x: 20 * i, y: 10 * i, duration: 50 });
    await actions.release().perform();
    const resized = await eventually(async () => {
      const now = await size();
      return now.width > 360 && now.height > 230 && now;
    }, "the group larger");
    assert.equal(await storeState(driver, "state.pastStates.length"), steps + 1, JSON.stringify(resized));

    await driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
    await eventually(async () => JSON.stringify(await size()) === JSON.stringify({ width: 300, height: 200 }), "the size undone");
    const drawn = await nodeElement(driver, "g1").getRect();
    const zoom = await driver.executeScript(`${SHOWN_MATRIX} return shownMatrix().a;`);
    assert.deepEqual([Math.round(drawn.width / zoom), Math.round(drawn.height / zoom)], [300, 200]);
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [
        {
          id: WF,
          name: "工作流 1",
          nodes: [
            { id: "g1", type: "group", position: { x: 100, y: 100 }, width: 300, height: 200, data: { label: "第一场", childIds: ["t1"] } },
            { id: "t1", type: "text", parentId: "g1", position: { x: 20, y: 60 }, data: { label: "t1", kind: "text", content: "台词", width: 200, height: 100 } },
          ],
        },
      ]),
  },
);
