// Stored texts as other programs write them: their line ends, their size, their encodings.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { By, Key } from "selenium-webdriver";
import { appTest, eventually } from "./support/app.mjs";
import { canvasReady, storeState } from "./support/canvasView.mjs";
import { scriptsFolder, seedWithStoredText, STORED_TEXT_WORKFLOW } from "./support/storedTexts.mjs";

const NODE = '.react-flow__node[data-id="f1"]';
const scriptMd5 = (driver) => storeState(driver, "state.nodes.find((n) => n.id === 'f1').data.script.md5");

/** Double-clicks the node's block, types `typed` and leaves the editor; answers the bytes of the file the node then names. */
async function editBlock(driver, dirs, block, typed) {
  const before = await scriptMd5(driver);
  const element = By.css(`${NODE} [data-block="${block}"]`);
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
