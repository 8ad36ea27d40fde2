// Stored texts as other programs write them: their line ends, their size, their encodings.
import assert from "node:assert/strict";
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { By, Key } from "selenium-webdriver";
import { actUntil, appTest, eventually, screenshotWhenPainted } from "./support/app.mjs";
import { canvasReady, storeState } from "./support/canvasView.mjs";
import { md5Of, scriptsFolder, seedWithStoredFile, seedWithStoredText, STORED_TEXT_WORKFLOW } from "./support/storedTexts.mjs";

const NODE = '.react-flow__node[data-id="f1"]';
const scriptMd5 = (driver) => storeState(driver, "state.nodes.find((n) => n.id === 'f1').data.script.md5");

/**
 * Double-clicks the node's block (or the element `inside` it), types `typed` and leaves the editor;
 * answers the bytes of the file the node then names.
 */
async function editBlock(driver, dirs, block, typed, inside = "") {
  const before = await scriptMd5(driver);
  const element = By.css(`${NODE} [data-block="${block}"]${inside}`);
  await eventually(async () => (await driver.findElements(element)).length > 0, `block ${block} drawn`);
  await driver.actions().doubleClick(driver.findElement(element)).perform();
  const editor = By.css(`${NODE} textarea`);
  await eventually(async () => (await driver.findElements(editor)).length > 0, "the editor");
  await driver.findElement(editor).sendKeys(typed, Key.ESCAPE);
  const after = await eventually(async () => {
    const md5 = await scriptMd5(driver);
    return md5 !== before && md5;
  }, "the node naming the saved file");
  return fs.readFileSync(path.join(scriptsFolder(dirs), `${after}.txt`));
}

const CRLF_TEXT = ["# 第一场", "", "- 道具：伞", "- 道具：灯", "", "雨夜。", "", "他推门进来。", "", "她没有回头。", ""].join("\r\n");

appTest(
  "typing into a text with CRLF line ends lands in the clicked block, and the save keeps every CRLF",
  async ({ driver, dirs }) => {
    await canvasReady(driver, STORED_TEXT_WORKFLOW);
    const saved = await editBlock(driver, dirs, 4, "XYZ");
    const at = CRLF_TEXT.indexOf("她没有回头");
    assert.equal(saved.toString("utf8"), CRLF_TEXT.slice(0, at) + "XYZ" + CRLF_TEXT.slice(at));
  },
  { prepare: (dirs) => void seedWithStoredText(dirs, CRLF_TEXT, { height: 400 }) },
);

// Old Mac line ends: the index reads the text as one line, one block holding every paragraph.
const CR_TEXT = CRLF_TEXT.replaceAll("\r\n", "\r");

appTest(
  "typing into a text with old-Mac line ends lands in the paragraph clicked, and the save keeps every carriage return",
  async ({ driver, dirs }) => {
    await canvasReady(driver, STORED_TEXT_WORKFLOW);
    const saved = await editBlock(driver, dirs, 0, "XYZ", " > p:nth-of-type(3)");
    await screenshotWhenPainted(driver, "text with old-Mac line ends after an edit of its last paragraph");
    const at = CR_TEXT.indexOf("她没有回头");
    assert.equal(saved.toString("utf8"), CR_TEXT.slice(0, at) + "XYZ" + CR_TEXT.slice(at));
  },
  { prepare: (dirs) => void seedWithStoredText(dirs, CR_TEXT, { height: 400 }) },
);

const LAST_LINE = "全文最后一行：终。";

/** About `megabytes` MiB of paragraphs, then the last line; answers the file's MD5. */
function writeLongText(file, megabytes) {
  const paragraph = `${"雨夜，街道空无一人，远处传来火车的汽笛声。".repeat(9)}\n\n`;
  const chunk = Buffer.from(paragraph.repeat(Math.ceil((1 << 20) / Buffer.byteLength(paragraph))));
  const hash = crypto.createHash("md5");
  const fd = fs.openSync(file, "w");
  try {
    for (let written = 0; written < megabytes << 20; written += chunk.length) {
      fs.writeSync(fd, chunk);
      hash.update(chunk);
    }
    const end = Buffer.from(`${LAST_LINE}\n`);
    fs.writeSync(fd, end);
    hash.update(end);
  } finally {
    fs.closeSync(fd);
  }
  return hash.digest("hex");
}

appTest(
  "the last line of a 300 MB text scrolls into view in the preview",
  async ({ driver }) => {
    await canvasReady(driver, STORED_TEXT_WORKFLOW);
    const preview = By.css('[aria-label="全屏预览"]');
    const node = driver.findElement(By.css(`${NODE} .text-node__content`));
    await actUntil(() => driver.actions().keyDown(Key.ALT).click(node).keyUp(Key.ALT).perform(), async () => (await driver.findElements(preview)).length > 0, "the preview");
    const list = '[aria-label="全屏预览"] .large-text';
    await eventually(async () => (await driver.findElements(By.css(`${list} [data-block]`))).length > 0, "the text drawn");
    // Two frames after a scroll, when the list has followed it: whether the element is at the end
    // of its scroll range with the last line drawn inside its content box.
    const lastLineInView = () =>
      driver.executeAsyncScript(
        `const [selector, lastLine, done] = arguments;
         requestAnimationFrame(() => requestAnimationFrame(() => {
           const list = document.querySelector(selector);
           const last = [...list.querySelectorAll("[data-block]")].find((block) => block.textContent.includes(lastLine));
           if (!last || list.scrollTop + list.clientHeight < list.scrollHeight - 1) return done(false);
           const range = document.createRange();
           range.selectNodeContents(last);
           const contentBottom = list.getBoundingClientRect().top + list.clientTop + list.clientHeight - parseFloat(getComputedStyle(list).paddingBottom);
           done(range.getBoundingClientRect().bottom <= contentBottom + 1);
         }));`,
        list,
        LAST_LINE,
      );
    await actUntil(() => driver.executeScript("const list = document.querySelector(arguments[0]); list.scrollTop = list.scrollHeight;", list), lastLineInView, "the last line in view");
  },
  { prepare: (dirs) => void seedWithStoredFile(dirs, (file) => writeLongText(file, 300)) },
);

/** The node's first block drawn as the heading "第一场". */
async function headingShown(driver) {
  const heading = By.css(`${NODE} [data-block="0"] h1`);
  await eventually(async () => (await driver.findElements(heading)).length > 0, "the heading drawn");
  assert.equal(await driver.findElement(heading).getText(), "第一场");
}

const noteOf = async (driver) => {
  const notes = await driver.findElements(By.css(`${NODE} .large-text__note`));
  return notes.length > 0 ? notes[0].getText() : null;
};

const MARKED_TEXT = "\uFEFF# 第一场\n\n雨夜。\n\n见[注][n]。\n\n[n]: https://example.com/n\n";

appTest(
  "a UTF-8 text with a byte-order mark shows its first heading and its reference links, and a save keeps the mark",
  async ({ driver, dirs }) => {
    await canvasReady(driver, STORED_TEXT_WORKFLOW);
    await headingShown(driver);
    assert.equal(await noteOf(driver), null);
    assert.equal(await driver.findElement(By.css(`${NODE} [data-block="2"] a`)).getAttribute("href"), "https://example.com/n");
    const saved = await editBlock(driver, dirs, 1, "XYZ");
    assert.equal(saved.toString("utf8"), MARKED_TEXT.replace("雨夜", "XYZ雨夜"));
  },
  { prepare: (dirs) => void seedWithStoredText(dirs, MARKED_TEXT) },
);

// A loose list, and references to a definition whose title runs over lines and to one whose label
// does: drawn block by block as the whole text draws them.
const LOOSE_LIST_TEXT = [
  "# 第一场",
  "",
  "- 道具：伞",
  "",
  "- 道具：灯",
  "",
  "- 道具：信",
  "",
  "见[信]与[清单][道具 清单]。",
  "",
  "[信]: https://example.com/letter '",
  "写给",
  "她的",
  "'",
  "",
  "[道具",
  "  清单]: https://example.com/props",
  "",
].join("\n");

appTest(
  "a stored text draws a loose list as one list, and resolves references to definitions whose title or label runs over lines",
  async ({ driver }) => {
    await canvasReady(driver, STORED_TEXT_WORKFLOW);
    await headingShown(driver);
    const content = driver.findElement(By.css(`${NODE} .text-node__content`));
    await eventually(async () => (await content.getText()).includes("见"), "the text drawn to its last paragraph");
    await screenshotWhenPainted(driver, "stored text with a loose list and definitions over lines");
    const lists = await driver.findElements(By.css(`${NODE} ul`));
    assert.equal(lists.length, 1);
    assert.equal((await lists[0].findElements(By.css("li > p"))).length, 3);
    const links = await driver.findElements(By.css(`${NODE} a`));
    assert.deepEqual(await Promise.all(links.map((link) => link.getText())), ["信", "清单"]);
    assert.equal(await links[0].getAttribute("href"), "https://example.com/letter");
    assert.match(await links[0].getAttribute("title"), /^\s*写给\n她的\s*$/);
    assert.equal(await links[1].getAttribute("href"), "https://example.com/props");
  },
  { prepare: (dirs) => void seedWithStoredText(dirs, LOOSE_LIST_TEXT, { height: 400 }) },
);

const UTF16_TEXT = "# 第一场\r\n\r\n雨夜。\r\n";
const utf16le = (text) => Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, "utf16le")]);

// A save writes UTF-16 again, with its mark, whether the file had one or was told by its NULs.
for (const [name, stored] of [
  ["a UTF-16 text is shown as its text and said to be UTF-16, and a save writes UTF-16 again", utf16le(UTF16_TEXT)],
  ["a UTF-16 text without a byte-order mark is told by its NULs, shown as its text, and saved as UTF-16 with a mark", Buffer.from(UTF16_TEXT, "utf16le")],
]) {
  appTest(
    name,
    async ({ driver, dirs }) => {
      await canvasReady(driver, STORED_TEXT_WORKFLOW);
      await headingShown(driver);
      await eventually(async () => (await noteOf(driver))?.includes("UTF-16"), "the note on the encoding");
      const saved = await editBlock(driver, dirs, 1, "XYZ");
      assert.deepEqual(saved, utf16le(UTF16_TEXT.replace("雨夜", "XYZ雨夜")));
    },
    { prepare: (dirs) => void seedWithStoredText(dirs, stored) },
  );
}

// "# 第一场", an empty line and "雨夜，街道空无一人。" in GBK.
const GBK_TEXT = Buffer.from("2320b5dad2bbb3a10a0ad3ead2b9a3acbdd6b5c0bfd5ceded2bbc8cba1a30a", "hex");

/** Double-clicks the node's block and waits for the toast refusing the edit with `why`; no editor opens and the node keeps its file. */
async function editRefused(driver, block, why) {
  const md5 = await scriptMd5(driver);
  const element = By.css(`${NODE} [data-block="${block}"]`);
  await eventually(async () => (await driver.findElements(element)).length > 0, "the text drawn");
  await driver.actions().doubleClick(driver.findElement(element)).perform();
  const toast = By.xpath(`//*[@data-sonner-toast][contains(., '${why}')]`);
  await eventually(async () => (await driver.findElements(toast)).length > 0, "the refusal");
  assert.equal((await driver.findElements(By.css(`${NODE} textarea`))).length, 0);
  assert.equal(await scriptMd5(driver), md5);
}

appTest(
  "a GBK text is said not to be UTF-8, and editing it is refused with word why",
  async ({ driver }) => {
    await canvasReady(driver, STORED_TEXT_WORKFLOW);
    await eventually(async () => (await noteOf(driver))?.includes("不是 UTF-8"), "the note on the encoding");
    await editRefused(driver, 1, "不是 UTF-8 编码");
  },
  { prepare: (dirs) => void seedWithStoredText(dirs, GBK_TEXT) },
);

// A log under a header whose characters are each followed by a NUL, as UTF-16 would have them;
// what follows is UTF-8.
const LOG_LINES = Array.from({ length: 40 }, (_, i) => `第 ${i} 行：雨夜，一切正常。`);
const NUL_HEADER_LOG = Buffer.concat([Buffer.from("LOG HEADER v2 ".repeat(20), "utf16le"), Buffer.from(`\n\n${LOG_LINES.join("\n\n")}\n`)]);

appTest(
  "a UTF-8 log under a header with NULs at alternate bytes is shown as the UTF-8 it is, and editing it is refused with word why, its file unchanged",
  async ({ driver, dirs }) => {
    await canvasReady(driver, STORED_TEXT_WORKFLOW);
    const content = driver.findElement(By.css(`${NODE} .text-node__content`));
    await eventually(async () => (await content.getText()).includes(LOG_LINES[0]), "the log's first line drawn");
    await screenshotWhenPainted(driver, "UTF-8 log under a header with NULs");
    const block = await driver.executeScript(
      "return [...document.querySelectorAll(arguments[0])].find((b) => b.textContent.includes(arguments[1]))?.dataset.block",
      `${NODE} [data-block]`,
      LOG_LINES[0],
    );
    await editRefused(driver, block, "像 UTF-16");
    assert.deepEqual(fs.readdirSync(scriptsFolder(dirs)), [`${md5Of(NUL_HEADER_LOG)}.txt`]);
    assert.deepEqual(fs.readFileSync(path.join(scriptsFolder(dirs), `${md5Of(NUL_HEADER_LOG)}.txt`)), NUL_HEADER_LOG);
  },
  { prepare: (dirs) => void seedWithStoredText(dirs, NUL_HEADER_LOG, { height: 400 }) },
);

// The same log under a header as long as the head a text's encoding is told by: only a read past
// it finds the text not UTF-16 throughout.
const LONG_HEADER = "LOG HEADER v2 ".repeat(2400);
const LONG_NUL_HEADER_LOG = Buffer.concat([Buffer.from(LONG_HEADER, "utf16le"), Buffer.from(`\n\n${LOG_LINES.join("\n\n")}\n`)]);

appTest(
  "a UTF-8 log under a header with NULs longer than the head its encoding is told by is said not to be UTF-8 and shown as the UTF-8 it is",
  async ({ driver }) => {
    assert.ok(LONG_HEADER.length * 2 > 64 * 1024);
    await canvasReady(driver, STORED_TEXT_WORKFLOW);
    await eventually(async () => (await noteOf(driver))?.includes("不是 UTF-8"), "the note on the encoding");
    const content = driver.findElement(By.css(`${NODE} .text-node__content`));
    await actUntil(
      () => driver.executeScript("const list = document.querySelector(arguments[0]); list.scrollTop = list.scrollHeight;", `${NODE} .large-text`),
      async () => (await content.getText()).includes(LOG_LINES.at(-1)),
      "the log's last line drawn",
    );
    await screenshotWhenPainted(driver, "UTF-8 log under a header with NULs past the head");
  },
  { prepare: (dirs) => void seedWithStoredText(dirs, LONG_NUL_HEADER_LOG, { height: 400 }) },
);

// One paragraph of 7,000 units, which the index cuts into blocks of 2,000.
const LONG_PARAGRAPH = `${Array.from({ length: 250 }, (_, i) => `第${i}句雨夜里她走过关门的店铺，停在车站前。`).join("")}\n`;

appTest(
  "the pieces of a long paragraph the index cut join without a gap where one ends and the next begins",
  async ({ driver }) => {
    await canvasReady(driver, STORED_TEXT_WORKFLOW);
    const seam = await eventually(
      () =>
        driver.executeScript(
          `const list = document.querySelector(arguments[0]);
           if (!list) return null;
           const [first, next] = [0, 1].map((b) => list.querySelector('[data-block="' + b + '"]'));
           if (!first || !next) { list.scrollTop += 200; return null; }
           // The piece's last line, as wide as the others: the line its text ends on is full.
           const last = [...first.querySelectorAll("p")].at(-1);
           const range = document.createRange();
           range.selectNodeContents(last);
           const rects = [...range.getClientRects()];
           const bottom = Math.max(...rects.map((r) => r.top));
           const lastLine = rects.filter((r) => r.top === bottom);
           const box = last.getBoundingClientRect();
           // Within two characters of its right edge (the canvas's zoom scales what is drawn).
           const em = parseFloat(getComputedStyle(last).fontSize) * (box.width / last.offsetWidth);
           const lastLineFull = Math.max(...lastLine.map((r) => r.right)) > box.right - 2 * em;
           const view = list.getBoundingClientRect();
           list.scrollTop += next.getBoundingClientRect().top - view.top - view.height / 2;
           return { gap: Math.round(next.getBoundingClientRect().top - first.getBoundingClientRect().bottom), margin: getComputedStyle(first.lastElementChild).marginBottom, cut: first.className.includes("has-next"), lastLineFull };`,
          `${NODE} .large-text`,
        ),
      "the first two pieces drawn",
    );
    assert.deepEqual(seam, { gap: 0, margin: "0px", cut: true, lastLineFull: true });
    await screenshotWhenPainted(driver, "stored text's long paragraph at the seam of two pieces");
  },
  { prepare: (dirs) => void seedWithStoredText(dirs, LONG_PARAGRAPH, { height: 400 }) },
);

const HTML_TEXT = [
  "# 第一场",
  "<details><summary>幕后</summary>",
  "收起的正文",
  "</details>",
  "<!-- 草稿",
  "secret draft text -->",
  "<style>",
  "p { color: red }",
  "</style>",
  "雨夜。",
  "",
].join("\n\n");

appTest(
  "a stored text hides what its HTML hides past blank lines: a collapsed details' contents, a comment and a style's rules",
  async ({ driver }) => {
    await canvasReady(driver, STORED_TEXT_WORKFLOW);
    const content = driver.findElement(By.css(`${NODE} .text-node__content`));
    await eventually(async () => (await content.getText()).includes("雨夜。"), "the text drawn to its end");
    await screenshotWhenPainted(driver, "stored text with HTML blocks");
    const shown = await content.getText();
    for (const hidden of ["secret draft text", "color"]) assert.ok(!shown.includes(hidden), `${hidden} shown in ${shown}`);
    // The details' contents lie inside it, collapsed.
    const details = driver.findElement(By.css(`${NODE} details:not([open])`));
    assert.equal(await details.findElement(By.css("summary")).getText(), "幕后");
    assert.ok((await details.getAttribute("textContent")).includes("收起的正文"));
  },
  { prepare: (dirs) => void seedWithStoredText(dirs, HTML_TEXT, { height: 400 }) },
);

// A details far below the top, which the first window does not read on into, and longer (about
// 100 KB) than the page renders in one go.
const LONG_DETAILS_TEXT = [
  "# 第一场",
  ...Array.from({ length: 200 }, (_, i) => `之前第 ${i} 段。`),
  "<details><summary>幕后</summary>",
  ...Array.from({ length: 3000 }, (_, i) => `收起的第 ${i} 段。`),
  "</details>",
  ...Array.from({ length: 200 }, (_, i) => `之后第 ${i} 段。`),
  "",
].join("\n\n");

appTest(
  "a stored text jumped into the middle of a collapsed details shows none of its contents",
  async ({ driver }) => {
    await canvasReady(driver, STORED_TEXT_WORKFLOW);
    const list = `${NODE} .large-text`;
    await eventually(async () => (await driver.findElements(By.css(`${list} [data-block]`))).length > 0, "the text drawn");
    await driver.executeScript("const list = document.querySelector(arguments[0]); list.scrollTop = list.scrollHeight / 2;", list);
    const shown = () => driver.executeScript("return document.querySelector(arguments[0]).innerText", list);
    // The jump lands inside the details, drawn whole from its first block and collapsed (rendered
    // away from the page, a note standing in for it meanwhile), never its blocks one by one nor
    // its text as plain text.
    await eventually(async () => {
      const text = await shown();
      assert.ok(!text.includes("收起的"), `the details' contents shown: ${text.slice(0, 200)}`);
      // Given up by the worker: a busy machine must not make an ordinary details unshowable.
      assert.ok(!text.includes("无法显示"), "the details said to be unshowable");
      return text.match(/之前|之后|幕后/g)?.length >= 10 && !text.includes("正在渲染");
    }, "the list filled around the collapsed details, none of its contents shown");
    await screenshotWhenPainted(driver, "stored text jumped into a collapsed details");
    // A little up from there is the details itself, not a blank stretch where its paragraphs were
    // estimated before they were read.
    await driver.executeScript("document.querySelector(arguments[0]).scrollTop -= 60", list);
    await eventually(
      () =>
        driver.executeScript(
          `const list = document.querySelector(arguments[0]);
           const summary = list.querySelector("summary");
           if (!summary) return false;
           const [box, seen] = [summary.getBoundingClientRect(), list.getBoundingClientRect()];
           return box.bottom > seen.top && box.top < seen.bottom;`,
          list,
        ),
      "the details' summary in view a little above the jump",
    );
    await screenshotWhenPainted(driver, "stored text scrolled up a little from a jump into a collapsed details");
    // Its contents are all there for when it is opened: reached again from the top.
    await driver.executeScript("document.querySelector(arguments[0]).scrollTop = 0", list);
    await eventually(async () => {
      // Found and clicked in one step: the list may draw the summary again between the two.
      const clicked = await driver.executeScript(
        `const summary = document.querySelector(arguments[0]);
         if (!summary) return false;
         summary.scrollIntoView({ block: "center" });
         summary.click();
         return true;`,
        `${list} summary`,
      );
      if (clicked) return true;
      const text = await shown();
      assert.ok(!text.includes("收起的"), "the details' contents shown on the way down to it");
      // Less than a screen at a time, held while the details in view is being rendered.
      if (!text.includes("正在渲染")) await driver.executeScript("document.querySelector(arguments[0]).scrollTop += 60", list);
      return false;
    }, "the details' summary scrolled into view and clicked");
    // It stays open, whatever render of its block arrives after the click.
    await eventually(async () => (await shown()).includes("收起的第 0 段。"), "the opened details showing its contents");
    await screenshotWhenPainted(driver, "stored text with a long details opened");
  },
  { prepare: (dirs) => void seedWithStoredText(dirs, LONG_DETAILS_TEXT, { height: 400 }) },
);
