// A video node whose file cannot be loaded: its node, its tools and the player window.
import assert from "node:assert/strict";
import fs from "node:fs";
import { By, Key } from "selenium-webdriver";
import { actUntil, appTest, closingInput, eventually, saveScreenshot } from "./support/app.mjs";
import { canvasReady, seedWorkflows, storeState } from "./support/canvasView.mjs";
import { makeMedia, storeMedia, writeManifests } from "./support/canvas_media.mjs";
import { switchToLabel, windowLabels } from "./support/windows.mjs";

const WF = "wf-1700000000000";
const PLAYER = "fullscreen-window";
const BROKEN = "video-broken";

// An MP4 cut short: its index ("moov", written at the end) is gone, so neither the web view nor
// ffmpeg can read it.
function prepareBroken(dirs) {
  const whole = makeMedia(dirs.root, "whole.mp4", "testsrc=size=160x90:rate=10:duration=2", ["-c:v", "libx264", "-pix_fmt", "yuv420p"]);
  fs.truncateSync(whole, Math.floor(fs.statSync(whole).size / 2));
  const entry = storeMedia(dirs, WF, "video", whole, "broken.mp4");
  seedWorkflows(dirs, [{ id: WF, name: "视频", nodes: [{ id: BROKEN, type: "video", position: { x: 40, y: 40 }, data: { label: "", video: { md5: entry.md5, ext: "mp4" } } }] }]);
  writeManifests(dirs, WF, { video: [entry] });
}

/** The toasts shown, with whether each lies inside the window. */
const shownToasts = (driver) =>
  driver.executeScript(`
    return [...document.querySelectorAll("[data-sonner-toast]")].map((toast) => {
      const r = toast.getBoundingClientRect();
      return { text: toast.querySelector("[data-title]")?.textContent ?? "", inside: r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth };
    });`);

async function toastSaying(driver, text) {
  return eventually(async () => (await shownToasts(driver)).find((toast) => toast.text === text), `the toast "${text}"`);
}

/** Opens the broken node's video in the player by a double-click; answers once the player page holds its video. */
async function openBrokenInPlayer(driver, main) {
  await driver.switchTo().window(main);
  const body = await driver.findElement(By.css(`.react-flow__node[data-id="${BROKEN}"] .video-node__body`));
  await actUntil(() => driver.actions().doubleClick(body).perform(), async () => (await windowLabels(driver)).includes(PLAYER), "the player window");
  await eventually(async () => {
    try {
      await switchToLabel(driver, PLAYER);
      return await driver.executeScript("return !!document.querySelector('.fullscreen-player video')");
    } catch {
      return false;
    }
  }, "the player's video");
}

/**
 * The player's video fails: it stays invisible and no bar shows for a moving mouse; in its place
 * the player says so and how to leave.
 */
async function playerSaysItCannotLoad(driver) {
  await eventually(() => driver.executeScript("const v = document.querySelector('.fullscreen-player video'); return !!v && v.error !== null;"), "the player's video failing");
  await driver.actions().move({ origin: await driver.findElement(By.css(".fullscreen-player video")) }).perform();
  const shown = await eventually(
    () =>
      driver.executeScript(`
        const video = document.querySelector(".fullscreen-player video");
        const notice = document.querySelector(".fullscreen-player [role=alert]");
        const box = notice?.getBoundingClientRect();
        return notice && {
          opacity: getComputedStyle(video).opacity,
          bar: !!document.querySelector("[data-player-bar]"),
          lines: [...notice.querySelectorAll("p")].map((line) => line.textContent),
          centred: Math.abs(box.left + box.width / 2 - innerWidth / 2) < 2 && Math.abs(box.top + box.height / 2 - innerHeight / 2) < 2,
        };`),
    "the player's notice",
  );
  assert.deepEqual(shown, { opacity: "0", bar: false, lines: ["视频无法加载", "按 Esc 或双击关闭"], centred: true });
  await saveScreenshot(driver, "player of a broken video");
}

async function exitReports(driver, count) {
  return eventually(async () => {
    const got = await driver.executeScript("return window.__exits");
    return got.length >= count && got;
  }, `exit report ${count}`);
}

appTest(
  "a video that cannot be loaded says so on its node, its tools say why they cannot run, and its player still closes",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    const main = await driver.getWindowHandle();
    await driver.executeScript(`
      window.__exits = [];
      window.__PARVEL__.listen("fullscreen-video-exit", (e) => window.__exits.push(e.payload));`);
    const node = `.react-flow__node[data-id="${BROKEN}"]`;
    await eventually(
      () => driver.executeScript(`return document.querySelector('${node} .video-node__failed')?.textContent ?? null`),
      "the node's failure state",
    ).then((text) => assert.equal(text, "视频无法加载"));

    // Trim needs the video's length, which cannot be read.
    await driver.actions().move({ origin: await driver.findElement(By.css(`${node} .video-node__body`)) }).perform();
    const bar = await eventually(async () => (await driver.findElements(By.css(`${node} [data-player-bar]`)))[0], "the player bar");
    await bar.findElement(By.css("[data-player-trim]")).click();
    assert.equal((await toastSaying(driver, "视频无法加载，无法裁剪")).inside, true);
    assert.equal(await driver.executeScript(`return !!document.querySelector('${node} [data-player-save-segment]')`), false, "no trim mode");

    // A frame grab asks ffmpeg, which cannot read the file either.
    await driver.actions().move({ origin: await bar.findElement(By.css("[data-player-frame-grab]")) }).perform();
    await (await eventually(async () => (await bar.findElements(By.css('[data-frame-grab="first"]')))[0], "the frame-grab menu")).click();
    assert.equal((await toastSaying(driver, "截屏失败：视频文件已损坏或格式无法识别")).inside, true);
    assert.equal((await storeState(driver, "state.nodes")).length, 1, "no node made");

    // The player shows nothing of the video but says why and how to leave, and closes by Escape,
    // then by a double-click (on the notice, which lets it through to the video).
    await openBrokenInPlayer(driver, main);
    await playerSaysItCannotLoad(driver);
    await closingInput(driver.actions().sendKeys(Key.ESCAPE).perform());
    await driver.switchTo().window(main);
    assert.deepEqual((await exitReports(driver, 1))[0], { current_time: 0, playing: false });

    await openBrokenInPlayer(driver, main);
    await playerSaysItCannotLoad(driver);
    // A busy machine may split the double-click into two clicks: given again while the player stays.
    await actUntil(
      async () => {
        try {
          await switchToLabel(driver, PLAYER);
          await driver.actions().doubleClick(await driver.findElement(By.css(".fullscreen-player video"))).perform();
        } catch (error) {
          // the player closed meanwhile, or under the input
          if (!/NoSuchWindow|no window labelled/.test(`${error.name} ${error.message}`)) throw error;
        }
      },
      async () => {
        await driver.switchTo().window(main);
        return (await driver.executeScript("return window.__exits")).length >= 2;
      },
      "the player closed by a double-click",
    );
    assert.equal((await exitReports(driver, 2)).length, 2);
  },
  { prepare: prepareBroken },
);
