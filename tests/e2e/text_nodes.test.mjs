import assert from "node:assert/strict";
import { By, Key } from "selenium-webdriver";
import { appTest, eventually } from "./support/app.mjs";
import { canvasReady, seedWorkflows, storeState } from "./support/canvasView.mjs";

const A = "wf-1700000000000";
const CONTENT = "First paragraph.\n\nSecond **bold** paragraph.\n\nThird paragraph here.";

appTest(
  "double-clicking the third paragraph opens the editor with the caret at the clicked character",
  async ({ driver }) => {
    await canvasReady(driver, A);
    const block = By.css('.react-flow__node[data-id="t1"] [data-block="2"]');
    await eventually(async () => (await driver.findElements(block)).length > 0, "the third paragraph drawn");
    // The middle of the "h" of "here", from the drawn text's own layout.
    const point = await driver.executeScript(`
      const element = document.querySelector('.react-flow__node[data-id="t1"] [data-block="2"] p');
      const text = element.firstChild;
      const at = text.nodeValue.indexOf("here");
      const range = document.createRange();
      range.setStart(text, at);
      range.setEnd(text, at + 1);
      const rect = range.getBoundingClientRect();
      return { x: Math.round(rect.left + rect.width / 2), y: Math.round(rect.top + rect.height / 2) };`);
    await driver.actions().move({ x: point.x, y: point.y }).doubleClick().perform();
    const editor = By.css('.react-flow__node[data-id="t1"] textarea');
    await eventually(async () => (await driver.findElements(editor)).length > 0, "the editor");
    await driver.findElement(editor).sendKeys("X", Key.ESCAPE);
    const content = await eventually(async () => {
      const now = await storeState(driver, "state.nodes.find((n) => n.id === 't1').data.content");
      return now !== CONTENT && now;
    }, "the committed text");
    // The caret sits before or after the clicked character, depending on which half was hit.
    const at = CONTENT.indexOf("here");
    assert.ok(
      [CONTENT.slice(0, at) + "X" + CONTENT.slice(at), CONTENT.slice(0, at + 1) + "X" + CONTENT.slice(at + 1)].includes(content),
      content,
    );
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [
        {
          id: A,
          name: "甲",
          nodes: [{ id: "t1", type: "text", position: { x: 0, y: 0 }, data: { label: "稿", kind: "text", content: CONTENT, width: 437, height: 300 } }],
        },
      ]),
  },
);
