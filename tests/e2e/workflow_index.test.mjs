import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { By, Key } from "selenium-webdriver";
import { AGENT_PANEL_HIDDEN, appTest, eventually, launch, saveScreenshot, screenshotWhenPainted, splashGone } from "./support/app.mjs";
import { seedWorkflows } from "./support/canvasView.mjs";
import { makeMedia, storeMedia, writeManifests } from "./support/canvas_media.mjs";
import { toastShown } from "./support/media_nodes.mjs";
import { appProcesses, mediaThreads } from "./support/web_processes.mjs";
import { openWorkflowWindowPage, switchToLabel } from "./support/windows.mjs";

const WF = "wf-1700000000000";
const EDITED = "wf-1700000000003";
const ROUNDS = 50;
const ROUND_INTERVAL_MS = 250;

const storedIndex = (dirs) => {
  try {
    return JSON.parse(fs.readFileSync(path.join(dirs.dataFolder, "parvel2-workflows.json"), "utf8")).index;
  } catch {
    return undefined; // not written yet
  }
};

/**
 * Plans every round in the current window: at the same moments in both windows, rename the shown
 * workflow and add one workflow, then write the index at once.
 */
function planRounds(driver, { prefix, firstId, startAt }) {
  return driver.executeScript(
    `const [workflowId, prefix, firstId, startAt, rounds, interval] = arguments;
     const page = window.__PARVEL_AUTOMATION__;
     const progress = (window.__indexRounds = { done: 0, errors: [] });
     for (let round = 1; round <= rounds; round++) {
       setTimeout(() => {
         const renamed = page.getWorkflowIndex().map((e) => (e.id === workflowId ? { ...e, name: prefix + " " + round } : e));
         const added = { id: "wf-" + (firstId + round), name: prefix + " 新建 " + round, createdAt: Date.now(), updatedAt: Date.now() };
         page.setWorkflowIndex([...renamed, added]);
         page.flushStores().then(
           () => progress.done++,
           (error) => { progress.errors.push(String(error)); progress.done++; },
         );
       }, startAt + round * interval - Date.now());
     }`,
    WF,
    prefix,
    firstId,
    startAt,
    ROUNDS,
    ROUND_INTERVAL_MS,
  );
}

const windows = [
  { label: "main", prefix: "主窗口", firstId: 1800000000000 },
  { label: `wf-${WF}`, prefix: "工作流窗口", firstId: 1900000000000 },
];

appTest(
  "two windows renaming one workflow and adding one each at the same moment, fifty times, leave every entry and the last name in parvel2-workflows.json",
  async ({ driver, dirs }) => {
    await openWorkflowWindowPage(driver, WF);

    // The window showing the workflow also saves its canvas, which writes the same index entry.
    const startAt = Date.now() + 2000;
    for (const { label, prefix, firstId } of windows) {
      await switchToLabel(driver, label);
      await planRounds(driver, { prefix, firstId, startAt });
    }
    for (const { label } of windows) {
      await switchToLabel(driver, label);
      const progress = await eventually(async () => {
        const state = await driver.executeScript("return window.__indexRounds");
        return state.done === ROUNDS && state;
      }, `the rounds of ${label}`, 2000 + ROUNDS * ROUND_INTERVAL_MS + 30000);
      assert.deepEqual(progress.errors, [], `${label}: writes failed`);
    }

    const index = storedIndex(dirs);
    const expectedIds = [WF];
    for (const { firstId } of windows) for (let round = 1; round <= ROUNDS; round++) expectedIds.push(`wf-${firstId + round}`);
    assert.deepEqual(index.map((e) => e.id).sort(), expectedIds.sort());
    for (const { prefix, firstId } of windows) {
      for (let round = 1; round <= ROUNDS; round++) {
        assert.equal(index.find((e) => e.id === `wf-${firstId + round}`).name, `${prefix} 新建 ${round}`);
      }
    }
    const lastNames = windows.map(({ prefix }) => `${prefix} ${ROUNDS}`);
    assert.ok(lastNames.includes(index.find((e) => e.id === WF).name), `the last name, not ${index.find((e) => e.id === WF).name}`);
  },
  {
    prepare(dirs) {
      const folder = path.join(dirs.dataFolder, "canvases", WF);
      fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
      const data = { nodes: [{ id: "t", type: "text", position: { x: 0, y: 0 }, data: { label: "文本" } }], edges: [] };
      fs.writeFileSync(path.join(folder, "canvas.json"), JSON.stringify({ data }));
      const index = [{ id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1 }];
      fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-workflows.json"), JSON.stringify({ index }));
    },
  },
);

const INDEX_FILE = "parvel2-workflows.json";
const canvasFolders = (dirs) => fs.readdirSync(path.join(dirs.dataFolder, "canvases")).sort();

appTest(
  "a project list cut short: the home view says it cannot be read, creates nothing, and leaves the file and the projects as they were",
  async ({ driver, dirs }) => {
    const listFile = path.join(dirs.dataFolder, INDEX_FILE);
    const before = fs.readFileSync(listFile, "utf8");
    const notice = await eventually(
      () =>
        driver.executeScript(
          "return !document.getElementById('splash') && document.querySelector('.home-view [role=\"alert\"]')?.textContent",
        ),
      "the home view's notice",
    );
    assert.match(notice, /^项目列表无法读取已有项目的文件都还在/);
    assert.equal(await driver.findElement(By.css(".home-header__summary")).getText(), "项目列表无法读取");
    await saveScreenshot(driver, "home-project-list-unreadable");

    await driver.findElement(By.xpath('//button[normalize-space()="＋ 新建项目"]')).click();
    await driver.findElement(By.xpath('//button[normalize-space()="创建"]')).click();
    await toastShown(driver, "项目列表无法读取，不能新建项目");
    const toasts = await driver.executeScript("return [...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.textContent)");
    assert.ok(!toasts.some((text) => text.includes("保存失败")), toasts.join(" | "));

    assert.equal(fs.readFileSync(listFile, "utf8"), before);
    assert.deepEqual(canvasFolders(dirs), [WF]);
    assert.equal(await driver.executeScript("return document.querySelector('[data-page=\"app\"]').dataset.view"), "home");
  },
  {
    prepare(dirs) {
      const folder = path.join(dirs.dataFolder, "canvases", WF);
      fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
      fs.writeFileSync(path.join(folder, "canvas.json"), JSON.stringify({ data: { nodes: [], edges: [] } }));
      const whole = JSON.stringify({ index: [{ id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1 }] });
      fs.writeFileSync(path.join(dirs.dataFolder, INDEX_FILE), whole.slice(0, whole.length - 9));
      fs.writeFileSync(
        path.join(dirs.dataFolder, "parvel2-store.json"),
        JSON.stringify({ "last-view": "canvas", "last-workflow": WF, ...AGENT_PANEL_HIDDEN }),
      );
    },
  },
);

/** Where the open dialog, its buttons and the window are; whether a part of it scrolls what it cannot show. */
const dialogLayout = (driver) =>
  driver.executeScript(`
    const dialog = document.querySelector('[role="dialog"]');
    const box = (element) => element.getBoundingClientRect().toJSON();
    const scrolling = [...dialog.querySelectorAll("*")].filter((element) => {
      const overflowY = getComputedStyle(element).overflowY;
      return (overflowY === "auto" || overflowY === "scroll") && element.scrollHeight > element.clientHeight;
    });
    return { dialog: box(dialog), buttons: [...dialog.querySelectorAll(".confirm-dialog__actions button, .home-dialog__actions button")].map(box),
             scrolls: scrolling.length > 0, width: innerWidth, height: innerHeight };`);

appTest(
  "a project name of 2,000 characters without break points: its info dialog and delete confirmation stay inside the window, their buttons shown, the name scrolling",
  async ({ driver }) => {
    await splashGone(driver);
    for (const [entry, shot] of [["项目信息", "long-name-info-dialog"], ["删除", "long-name-delete-confirmation"]]) {
      const more = await eventually(async () => (await driver.findElements(By.css('.project-card [aria-label="更多操作"]')))[0], "the card's menu button");
      await driver.actions().move({ origin: more }).click().perform();
      const item = await eventually(async () => (await driver.findElements(By.xpath(`//*[@role="menuitem" and normalize-space()="${entry}"]`)))[0], `the menu entry ${entry}`);
      await item.click();
      await eventually(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 1, `the dialog of ${entry}`);
      await screenshotWhenPainted(driver, shot);
      const layout = await dialogLayout(driver);
      for (const [what, { left, top, right, bottom }] of [["dialog", layout.dialog], ...layout.buttons.map((button, i) => [`button ${i}`, button])]) {
        assert.ok(left >= 0 && top >= 0 && right <= layout.width && bottom <= layout.height, `${entry}: the ${what} leaves the window: ${JSON.stringify(layout)}`);
      }
      assert.equal(layout.buttons.length, 2);
      assert.ok(layout.scrolls, `${entry}: nothing scrolls the name`);
      await driver.findElement(By.xpath('//*[@role="dialog"]//button[normalize-space()="取消"]')).click();
      await eventually(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, `the dialog of ${entry} to close`);
    }
  },
  {
    prepare(dirs) {
      fs.mkdirSync(dirs.dataFolder, { recursive: true });
      seedWorkflows(dirs, [{ id: WF, name: "长".repeat(20) + "RenderPass_Final_v2_".repeat(99) }]);
      fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), JSON.stringify({ "last-view": "home", ...AGENT_PANEL_HIDDEN }));
    },
  },
);

/**
 * The boxes of the tag chips inside the element matching `css`, by tag (the chip's tooltip), and
 * the element's own box.
 */
const tagChips = (driver, css) =>
  driver.executeScript(
    `const box = (element) => { const { left, top, right, bottom, width } = element.getBoundingClientRect(); return { left, top, right, bottom, width }; };
     const outer = document.querySelector(arguments[0]);
     return { outer: box(outer), chips: Object.fromEntries([...outer.querySelectorAll(".home-chip[title]")].map((chip) => [chip.title, box(chip)])) };`,
    css,
  );

/** Each chip inside the outer box, and the chip of a hand-edited tag no wider than that of a tag of 12 Han characters. */
function assertTagChipsBounded({ outer, chips }, twelve, longTags, where) {
  for (const [tag, chip] of Object.entries(chips)) {
    const inside = chip.left >= outer.left - 0.5 && chip.right <= outer.right + 0.5;
    assert.ok(inside, `${where}: the chip of ${tag.slice(0, 12)}… leaves ${JSON.stringify({ outer, chip })}`);
  }
  for (const tag of longTags) assert.ok(chips[tag].width <= chips[twelve].width + 0.5, `${where}: the chip of ${tag.slice(0, 12)}… is ${chips[tag].width} px wide`);
}

const LONG_TAGS = ["超长标签".repeat(20), "averyverylongtagwithoutanybreakpoints".repeat(4)];

appTest(
  "project cards keep what they show inside them: three tags of 12 Han characters on one line, cut, and times no date can hold shown as none; the header's and the info dialog's chips of hand-edited tags of any length are no wider than those of 12 characters",
  async ({ driver }) => {
    await splashGone(driver);
    await eventually(async () => (await driver.findElements(By.css('[data-section="main"] .project-card'))).length === 8, "the eight cards");
    await screenshotWhenPainted(driver, "project-cards-long-tags");
    const cards = await driver.executeScript(`
      const within = (inner, outer) => inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 && inner.bottom <= outer.bottom + 0.5;
      return [...document.querySelectorAll('[data-section="main"] .project-card')].map((card) => {
        const box = card.getBoundingClientRect();
        const outside = [...card.querySelectorAll(".project-card__body *")].filter((element) => !within(element.getBoundingClientRect(), box));
        return {
          id: card.dataset.project,
          outside: outside.map((element) => element.className + " " + JSON.stringify(element.getBoundingClientRect())),
          tagRows: new Set([...card.querySelectorAll(".project-card__tags > *")].map((chip) => chip.getBoundingClientRect().top)).size,
          times: card.querySelector(".project-card__meta").textContent.split(" · ")[0] + " / " + card.querySelector(".project-card__created").textContent,
        };
      });`);
    for (const card of cards) {
      assert.deepEqual(card.outside, [], `${card.id}: what leaves the card`);
      assert.equal(card.tagRows, 1, `${card.id}: the tags on one line`);
    }
    assert.equal(cards.find((card) => card.id === EDITED).times, "— / 创建于 —");

    const twelve = "一二三四五六七八九十一二";
    assertTagChipsBounded(await tagChips(driver, ".home-chips"), twelve, LONG_TAGS, "the header");
    await driver.findElement(By.css(`[data-section="main"] [data-project="${EDITED}"] [aria-label="更多操作"]`)).click();
    await (await eventually(async () => (await driver.findElements(By.xpath('//button[normalize-space()="项目信息"]')))[0], "the card menu")).click();
    await eventually(async () => (await driver.findElements(By.css(".project-info__tags"))).length === 1, "the info dialog");
    await screenshotWhenPainted(driver, "project-info-long-tags");
    assertTagChipsBounded(await tagChips(driver, ".project-info__tags"), twelve, LONG_TAGS, "the info dialog");
  },
  {
    prepare(dirs) {
      const tags = ["一二三四五六七八九十一二", "甲乙丙丁戊己庚辛壬癸子丑", "春夏秋冬东南西北上下左右", "镜头"];
      const projects = Array.from({ length: 8 }, (_, i) => ({ id: `wf-170000000000${i}`, name: `项目 ${i + 1}` }));
      seedWorkflows(dirs, projects);
      const index = projects.map(({ id, name }, i) => ({ id, name, createdAt: 1_700_000_000_000, updatedAt: 1_700_000_000_000 + i, tags }));
      // Hand-edited: a time past what a date holds, and one that is no number.
      Object.assign(index.find((entry) => entry.id === EDITED), { createdAt: 1e20, updatedAt: "昨天", tags: [...tags, ...LONG_TAGS] });
      fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-workflows.json"), JSON.stringify({ index }));
      fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), JSON.stringify({ "last-view": "home", ...AGENT_PANEL_HIDDEN }));
    },
  },
);


const EMOJI_TAG = "周末拍摄计划第三场夜景🎬";
/** The tag as stored: cut to 12 units between whole characters, the emoji that did not fit left out. */
const STORED_TAG = "周末拍摄计划第三场夜景";

/** Opens an entry of the card's menu in the home view's main section. */
async function cardMenuEntry(driver, id, entry) {
  const card = By.css(`[data-section="main"] [data-project="${id}"]`);
  const more = await eventually(async () => (await driver.findElements(card))[0]?.findElement(By.css('[aria-label="更多操作"]')), "the card's menu button");
  await driver.actions().move({ origin: more }).click().perform();
  const item = await eventually(async () => (await driver.findElements(By.xpath(`//*[@role="menuitem" and normalize-space()="${entry}"]`)))[0], `the menu entry ${entry}`);
  await item.click();
}

const savedIndexNames = (dirs) => (storedIndex(dirs) ?? []).map((entry) => `${entry.name}|${(entry.tags ?? []).join(",")}|${entry.description ?? ""}`).sort();

appTest(
  "a tag ending in an emoji cut at 12 units, then a rename and a new project: all reach parvel2-workflows.json and are there after a restart",
  async (app) => {
    const { driver, dirs } = app;
    await splashGone(driver);
    await cardMenuEntry(driver, WF, "项目信息");
    const tagField = await eventually(async () => (await driver.findElements(By.css(".project-info__tag-field")))[0], "the info dialog");
    await driver.findElement(By.css(".project-info__description")).sendKeys("夜景");
    // The driver types no character beyond the basic plane: the text goes in as an input method's would.
    await driver.executeScript("arguments[0].focus(); document.execCommand('insertText', false, arguments[1]);", tagField, EMOJI_TAG);
    assert.equal(await tagField.getAttribute("value"), EMOJI_TAG);
    await tagField.sendKeys(Key.ENTER);
    await eventually(async () => (await driver.findElements(By.css('.project-info__tags [title]'))).length === 1, "the tag's chip");
    await screenshotWhenPainted(driver, "project-info-emoji-tag");
    await driver.findElement(By.xpath('//*[@role="dialog"]//button[normalize-space()="保存"]')).click();

    await cardMenuEntry(driver, WF, "重命名");
    const nameField = await eventually(async () => (await driver.findElements(By.css(".project-card__name-field")))[0], "the name field");
    await nameField.sendKeys("夜景改名", Key.ENTER);
    await eventually(async () => (await driver.findElements(By.css(".project-card__name-field"))).length === 0, "the rename to end");

    await driver.findElement(By.xpath('//button[normalize-space()="＋ 新建项目"]')).click();
    await driver.findElement(By.xpath('//button[normalize-space()="创建"]')).click();
    await eventually(() => driver.executeScript("return document.querySelector('[data-page=\"app\"]').dataset.view === 'canvas'"), "the new project's canvas");

    const expected = [`夜景改名|${STORED_TAG}|夜景`, "新建项目1||"];
    await eventually(() => JSON.stringify(savedIndexNames(dirs)) === JSON.stringify(expected), "the list with all three changes on disk");
    const toasts = await driver.executeScript("return [...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.textContent)");
    assert.ok(!toasts.some((text) => text.includes("无法保存")), toasts.join(" | "));
    const created = storedIndex(dirs).find((entry) => entry.name === "新建项目1");
    await app.stop();

    const again = await launch(dirs);
    try {
      await splashGone(again.driver);
      const held = await again.driver.executeScript(
        "return window.__PARVEL_AUTOMATION__.getWorkflowIndex().map((e) => `${e.name}|${(e.tags ?? []).join(',')}|${e.description ?? ''}`).sort()",
      );
      assert.deepEqual(held, expected);
      assert.ok(fs.existsSync(path.join(dirs.dataFolder, "canvases", created.id, "canvas.json")));
    } finally {
      await again.stop();
    }
  },
  {
    prepare(dirs) {
      seedWorkflows(dirs, [{ id: WF, name: "夜景" }]);
      fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), JSON.stringify({ "last-view": "home", ...AGENT_PANEL_HIDDEN }));
    },
  },
);

const LONG_DESCRIPTION = "一段很长的项目描述，".repeat(300);

appTest(
  "a project card's video cover holds no media pipeline once hovering ends; a long description is cut on the card and noted in the info dialog",
  async (app) => {
    const { driver } = app;
    await splashGone(driver);
    const cover = await eventually(async () => (await driver.findElements(By.css(".project-card__cover :is(img, video)")))[0], "the cover");
    const drawnCover = "const cover = arguments[0]; return cover.tagName === 'IMG' ? cover.complete && cover.naturalWidth > 0 : cover.readyState >= 1";
    await eventually(() => driver.executeScript(drawnCover, cover), "the cover drawn");
    await driver.actions().move({ origin: cover }).perform();
    await driver.actions().move({ origin: await driver.findElement(By.css(".home-header")) }).perform();
    const web = appProcesses(app.pid()).webs[0];
    await eventually(() => mediaThreads(web) === 0, "no media pipeline in the web process");
    const drawn = await driver.findElement(By.css(".project-card__description")).getAttribute("textContent");
    assert.ok(drawn.length <= 200, `the card draws ${drawn.length} characters of the description`);
    await screenshotWhenPainted(driver, "home-video-cover-long-description");

    await cardMenuEntry(driver, WF, "项目信息");
    const note = await eventually(async () => (await driver.findElements(By.css('.project-info [role="note"]')))[0], "the note on the description");
    assert.equal(await note.getText(), `描述共 ${LONG_DESCRIPTION.length} 字，这里只显示前 1000 字；不改动描述时保存，原文保留`);
    await screenshotWhenPainted(driver, "project-info-long-description");
  },
  {
    prepare(dirs) {
      const clip = storeMedia(dirs, WF, "video", makeMedia(dirs.root, "clip.webm", "testsrc=size=320x180:rate=10:duration=4", ["-c:v", "libvpx", "-b:v", "200k"]));
      const nodes = [{ id: "v", type: "video", position: { x: 0, y: 0 }, data: { label: "", video: { md5: clip.md5, ext: clip.ext } } }];
      seedWorkflows(dirs, [{ id: WF, name: "带视频封面", nodes }]);
      writeManifests(dirs, WF, { video: [clip] });
      const stats = { nodes: 1, edges: 0, images: 0, videos: 1, audios: 0, preview: [], cv: 1, at: 10 };
      const entry = { id: WF, name: "带视频封面", createdAt: 1, updatedAt: 10, description: LONG_DESCRIPTION, stats };
      entry.cover = { path: clip.path, md5: clip.md5, ext: clip.ext, name: clip.name, kind: "video" };
      fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-workflows.json"), JSON.stringify({ index: [entry] }));
      fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), JSON.stringify({ "last-view": "home", ...AGENT_PANEL_HIDDEN }));
    },
  },
);
