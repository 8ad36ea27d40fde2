import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { By, Key } from "selenium-webdriver";
import { appTest, eventually } from "./support/app.mjs";
import { canvasReady, seedWorkflows } from "./support/canvasView.mjs";
import { makeMedia, readCanvasFile, storeMedia, writeManifests } from "./support/canvas_media.mjs";

const WF = "wf-1700000000000";
let picture;

function seed(dirs) {
  const made = path.join(dirs.root, "made");
  fs.mkdirSync(made);
  picture = storeMedia(dirs, WF, "image", makeMedia(made, "cover.png", "color=c=blue:s=64x48", ["-frames:v", "1"]), "封面.png");
  const ref = { md5: picture.md5, ext: "png" };
  seedWorkflows(dirs, [
    {
      id: WF,
      name: "工作流 1",
      nodes: [
        { id: "t", type: "text", position: { x: 0, y: 0 }, data: { content: "留下" } },
        { id: "one", type: "image", position: { x: 600, y: 0 }, data: { image: ref } },
        { id: "many", type: "image", position: { x: 600, y: 400 }, data: { images: [ref] } },
      ],
      edges: [],
    },
  ]);
  writeManifests(dirs, WF, { image: [picture] });
}

const nodeIds = (driver) =>
  driver.executeScript("return window.__PARVEL_AUTOMATION__.canvasStore.getState().nodes.map((node) => node.id)");

appTest(
  "an image that two nodes use, deleted in the asset library and undone, brings back the nodes but not the file",
  async ({ driver, dirs }) => {
    await canvasReady(driver, WF);

    await (await driver.findElement(By.css('.canvas-left-toolbar button[aria-label="资产库"]'))).click();
    const tile = await eventually(
      async () => (await driver.findElements(By.css('.asset-library [title="封面"]')))[0],
      "the picture's tile",
    );
    await driver.actions().contextClick(tile).perform();
    const menu = await driver.findElement(By.css('[role="menu"][aria-label="素材菜单"]'));
    await (await menu.findElement(By.xpath(".//button[text()='删除']"))).click();
    const dialog = await eventually(async () => (await driver.findElements(By.css('[role="dialog"]')))[0], "the dialog");
    assert.match(await dialog.getText(), /删除素材[\s\S]*有 2 个节点正在使用「封面」,删除素材会把这些节点一起删除。/);
    await (await dialog.findElement(By.xpath(".//button[text()='删除']"))).click();

    await eventually(async () => JSON.stringify(await nodeIds(driver)) === '["t"]', "the two users gone");
    assert.equal(fs.existsSync(picture.path), false, "the stored file is deleted");
    await eventually(() => readCanvasFile(dirs, WF)?.["image-manifest"]?.length === 0, "the manifest entry gone");
    assert.match(await (await driver.findElement(By.css(".asset-library"))).getText(), /这个项目还没有图片素材/);

    // Undo from the canvas: the nodes return, naming a file that is gone.
    await (await driver.findElement(By.css(".react-flow__pane"))).click();
    await driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
    await eventually(async () => JSON.stringify(await nodeIds(driver)) === '["t","one","many"]', "the nodes back");
    assert.equal(fs.existsSync(picture.path), false, "undo does not bring back the file");
    assert.deepEqual(readCanvasFile(dirs, WF)["image-manifest"], []);
  },
  { prepare: seed },
);
