// Stored texts whose HTML runs on for megabytes: a tag never closed, a long collapsed details, a long
// comment. Opened and scrolled through, each shows its text a part at a time, reaches the text after
// the run, and never shows a comment's text.
import assert from "node:assert/strict";
import { actUntil, appTest, eventually, screenshotWhenPainted } from "./support/app.mjs";
import { canvasReady } from "./support/canvasView.mjs";
import { LONG_HTML_RUNS, longRunPieces, seedWithStoredPieces, STORED_TEXT_WORKFLOW } from "./support/storedTexts.mjs";

const LIST = '.react-flow__node[data-id="f1"] .large-text';
/** What the page shows in place of a block while it renders it away from the page. */
const RENDERING_NOTE = "正在渲染";
/** More HTML than one drawn block of a stored text holds: a run is drawn a bounded part at a time. */
const BLOCK_HTML_LIMIT = 1 << 20;

/** The list's blocks in view with their text, and the most HTML any drawn block holds. */
const SHOWN = `
  const list = document.querySelector(arguments[0]);
  if (!list) return null;
  const box = list.getBoundingClientRect();
  const blocks = [...list.querySelectorAll("[data-block]")];
  const inView = blocks.filter((block) => {
    const r = block.getBoundingClientRect();
    return r.bottom > box.top && r.top < box.bottom && block.innerText.trim() !== "";
  });
  return {
    text: inView.map((block) => block.innerText).join("\\n"),
    all: list.innerText,
    largest: Math.max(0, ...blocks.map((block) => block.innerHTML.length)),
  };
`;

/**
 * Opens the text, jumps through it by the scroll bar and scrolls to its end: every screen shows
 * text, no drawn block holds more than the limit, nothing stands in for `hidden` text, and the end
 * shows `last`.
 */
async function scrolledThrough(driver, { opening, hidden, last, name }) {
  await canvasReady(driver, STORED_TEXT_WORKFLOW);
  const shown = () => driver.executeScript(SHOWN, LIST);
  const check = (seen) => {
    assert.ok(seen.largest <= BLOCK_HTML_LIMIT, `a drawn block holds ${seen.largest} characters of HTML`);
    // Nothing stands in for what the text hides: neither its text nor a note that it is being rendered.
    for (const word of hidden ? [hidden, RENDERING_NOTE] : []) {
      assert.ok(!seen.all.includes(word), `"${word}" shown: ${seen.all.slice(Math.max(0, seen.all.indexOf(word) - 100), seen.all.indexOf(word) + 100)}`);
    }
  };
  await eventually(async () => {
    const seen = await shown();
    if (!seen) return false;
    check(seen);
    return seen.text.includes(opening);
  }, `the opening of ${name}`);
  await screenshotWhenPainted(driver, `stored text opened: ${name}`);
  for (const fraction of [0.25, 0.5, 0.75]) {
    await driver.executeScript("const list = document.querySelector(arguments[0]); list.scrollTop = arguments[1] * (list.scrollHeight - list.clientHeight);", LIST, fraction);
    await eventually(async () => {
      const seen = await shown();
      check(seen);
      return seen.text !== "";
    }, `text in view ${fraction * 100} % into ${name}`);
  }
  await actUntil(
    () => driver.executeScript("const list = document.querySelector(arguments[0]); list.scrollTop = list.scrollHeight;", LIST),
    async () => {
      const seen = await shown();
      check(seen);
      return seen.text.includes(last);
    },
    `the end of ${name} in view`,
  );
  await screenshotWhenPainted(driver, `stored text scrolled to its end: ${name}`);
}

for (const text of LONG_HTML_RUNS) {
  appTest(
    `a stored text of ${text.name} shows its text a part at a time and is scrolled through to what follows${text.hidden ? ", its hidden text never shown" : ""}`,
    ({ driver }) => scrolledThrough(driver, text),
    { prepare: (dirs) => void seedWithStoredPieces(dirs, longRunPieces(text), { height: 400 }) },
  );
}
