import assert from "node:assert/strict";
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { By, Key } from "selenium-webdriver";
import { actUntil, appTest, eventually, saveScreenshot } from "./support/app.mjs";
import { canvasReady, nodeElement, seedWorkflows, shownViewport } from "./support/canvasView.mjs";
import { makeMedia, readCanvasFile, storeMedia, writeManifests } from "./support/canvas_media.mjs";
import { headerText, nodeData, nodeDataWhen, openNodeMenu, pickMenuEntry, toastShown } from "./support/media_nodes.mjs";
import { pixelAt } from "./support/png.mjs";

const WF = "wf-1700000000000";
const picture = (folder, file, color, size) => makeMedia(folder, file, `color=c=${color}:s=${size}`, ["-frames:v", "1"]);

/** The workflow with the one image node, the given stored pictures in its manifest. */
function seedImageNode(dirs, data, stored) {
  seedWorkflows(dirs, [{ id: WF, name: "工作流 1", nodes: [{ id: "img", type: "image", position: { x: 0, y: 0 }, data }], edges: [] }]);
  writeManifests(dirs, WF, { image: stored });
}

const shownPicture = (driver) =>
  driver.executeScript("return document.querySelector('.react-flow__node[data-id=\"img\"] img')?.getAttribute('src') ?? null");

/** The node's drawn size in canvas units. */
const drawnSize = (driver) =>
  driver.executeScript("const frame = document.querySelector('.react-flow__node[data-id=\"img\"] .canvas-node'); return frame.offsetWidth + '×' + frame.offsetHeight");

const scripted = {};

appTest(
  "an image is replaced through its menu and downloaded through the save dialog",
  async ({ driver, dirs }) => {
    await canvasReady(driver, WF);
    // The stored size follows the picture's natural size, read from its head.
    await nodeDataWhen(driver, "img", (data) => data.height === 480, "the square picture's size written");
    await eventually(async () => (await drawnSize(driver)) === "480×480", "the node drawn at that size");
    await eventually(async () => /800×800/.test(await headerText(driver, "img")), "the natural size in the header");
    // An emptied title shows the stored file's name.
    const titleField = async () => (await driver.findElements(By.css('.media-node__header input[aria-label="标题"]')))[0];
    // A double-click the busy page drops is given again while the field is not open.
    const field = await actUntil(
      async () => {
        if (await titleField()) return;
        const title = await (await nodeElement(driver, "img")).findElement(By.css(".media-node__header .node-title"));
        await driver.actions().doubleClick(title).perform();
      },
      titleField,
      "the title field",
    );
    await field.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE, Key.ENTER);
    await nodeDataWhen(driver, "img", (data) => data.label === "", "the title emptied");
    await eventually(async () => /封面\s*800×800/.test(await headerText(driver, "img")), "the stored name as the title");
    // On the canvas the node draws the thumbnail, not the stored file.
    await eventually(async () => /\/thumbs\//.test(decodeURIComponent((await shownPicture(driver)) ?? "")), "the thumbnail drawn");

    await pickMenuEntry(await openNodeMenu(driver, "img", "图片节点菜单"), "更换图片");
    const replaced = await nodeDataWhen(driver, "img", (data) => data.image?.md5 === scripted.replacement.md5, "the image replaced");
    assert.equal(replaced.label, "新图");
    assert.equal(replaced.images ?? null, null);
    assert.equal(replaced.imageSlots ?? null, null);
    await nodeDataWhen(driver, "img", (data) => data.width === 480 && data.height === 270, "the wide picture's size written");
    await eventually(async () => (await drawnSize(driver)) === "480×270", "the node drawn at the new size");
    await eventually(async () => /新图\s*640×360/.test(await headerText(driver, "img")), "the new natural size");

    await pickMenuEntry(await openNodeMenu(driver, "img", "图片节点菜单"), "下载");
    await toastShown(driver, "图片已下载");
    assert.deepEqual(fs.readFileSync(scripted.downloadTo), fs.readFileSync(scripted.replacementSource));
    const requests = fs.readFileSync(`${scripted.dialogs}.requests`, "utf8").trim().split("\n").map((line) => JSON.parse(line));
    assert.equal(requests[0].options.title, "选择图片");
    assert.equal(requests[1].options.defaultPath, "新图.png");
    await eventually(() => readCanvasFile(dirs, WF)?.["image-manifest"]?.some((entry) => entry.md5 === scripted.replacement.md5), "the new file in the manifest");

    // Drawn wider than its thumbnail, the node loads the stored file.
    assert.match(decodeURIComponent(await shownPicture(driver)), /\/thumbs\//);
    // A pinch, as the touchpad sends it (the wheel with Ctrl), over the node's middle.
    await driver.executeScript(`
      const node = document.querySelector('.react-flow__node[data-id="img"]').getBoundingClientRect();
      document.querySelector(".react-flow__pane").dispatchEvent(new WheelEvent("wheel", {
        deltaY: -400, ctrlKey: true, clientX: node.x + node.width / 2, clientY: node.y + node.height / 2, bubbles: true, cancelable: true }));`);
    await eventually(async () => (await shownViewport(driver)).zoom > 1.1, "zoomed in");
    await eventually(async () => /\/images\/[0-9a-f]+\.png$/.test(decodeURIComponent(await shownPicture(driver))), "the stored file drawn");
  },
  {
    prepare(dirs) {
      const made = path.join(dirs.root, "made");
      fs.mkdirSync(made);
      const cover = storeMedia(dirs, WF, "image", picture(made, "cover.png", "blue", "800x800"), "封面.png");
      scripted.replacementSource = picture(made, "新图.png", "green", "640x360");
      scripted.replacement = { md5: crypto.createHash("md5").update(fs.readFileSync(scripted.replacementSource)).digest("hex") };
      scripted.downloadTo = path.join(dirs.root, "下载.png");
      scripted.dialogs = path.join(dirs.root, "dialogs.jsonl");
      fs.writeFileSync(scripted.dialogs, `${JSON.stringify(scripted.replacementSource)}\n${JSON.stringify(scripted.downloadTo)}\n`);
      seedImageNode(dirs, { label: "", image: { md5: cover.md5, ext: "png" } }, [cover]);
    },
    env: { get PARVEL_TEST_DIALOG_SCRIPT() { return scripted.dialogs; } },
  },
);

const stack = {};

appTest(
  "a generation's stack expands into its slots, takes a new main image, and the full-window view zooms it",
  async ({ driver }) => {
    await canvasReady(driver, WF);

    const expand = await eventually(async () => (await driver.findElements(By.css('button[aria-label="展开 4 张图片"]')))[0], "the expand button");
    assert.equal(await expand.getText(), "4张");
    await expand.click();
    const cells = await driver.executeScript(
      "return [...document.querySelectorAll('[data-cell]')].map((cell) => cell.textContent.includes('生成失败') ? 'failed' : decodeURIComponent(cell.querySelector('img').src).match(/([0-9a-f]{32})/)[1])",
    );
    assert.deepEqual(cells, [stack.a, "failed", stack.c, stack.d]);
    await (await driver.findElement(By.xpath("//*[@data-cell='2']//button[text()='设为主图']"))).click();
    await nodeDataWhen(driver, "img", (data) => data.image.md5 === stack.c && data.images.map((i) => i.md5).join() === [stack.c, stack.a, stack.d].join(), "the third result made the main image");
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await eventually(async () => (await driver.findElements(By.css("[data-cell]"))).length === 0, "the stack collapsed");

    await driver.actions().keyDown(Key.ALT).click(await nodeElement(driver, "img")).keyUp(Key.ALT).perform();
    const view = await eventually(async () => (await driver.findElements(By.css('[role="dialog"][aria-label="全屏预览图片"]')))[0], "the full-window view");
    assert.match(await view.getText(), /Esc 关闭/);
    const shownFile = await driver.executeScript("return decodeURIComponent(document.querySelector('.image-preview__image').src)");
    assert.match(shownFile, new RegExp(`/images/${stack.c}\\.png$`), "the view shows the stored file");
    // The shell's asset protocol answers a range: what the natural size is read with.
    const head = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       fetch(document.querySelector(".image-preview__image").src, { headers: { Range: "bytes=0-63" } })
         .then(async (r) => done({ status: r.status, length: (await r.arrayBuffer()).byteLength }), (e) => done(String(e)));`,
    );
    assert.deepEqual(head, { status: 206, length: 64 });
    assert.equal((await driver.findElements(By.css(".new-node-button"))).length, 0, "the title bar's centre group is hidden");
    // Zoomed in by the wheel, the view never shrinks below the fitted size.
    const stage = await driver.findElement(By.css(".image-preview__stage"));
    await driver.actions().scroll(0, 0, 0, -300, stage).perform();
    await eventually(
      async () => (await driver.executeScript("return new DOMMatrix(getComputedStyle(document.querySelector('.image-preview__image')).transform).a")) > 1.2,
      "zoomed in",
    );
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await eventually(async () => (await driver.findElements(By.css('[role="dialog"][aria-label="全屏预览图片"]'))).length === 0, "the view closed");
    await eventually(async () => (await driver.findElements(By.css(".new-node-button"))).length > 0, "the title bar's centre group back");

    // The asset library opens the same view for a picture.
    await (await driver.findElement(By.css('.canvas-left-toolbar button[aria-label="资产库"]'))).click();
    const tile = await eventually(async () => (await driver.findElements(By.css('.asset-library [title="第二张"]')))[0], "the library tile");
    // A tile hovered past the library's expansion delay moves under a slow press, so a click that
    // lost its target is given again.
    const libraryPictureShown = async () =>
      /\/images\/[0-9a-f]+\.png$/.test(await driver.executeScript("return decodeURIComponent(document.querySelector('.image-preview__image')?.src ?? '')"));
    await actUntil(
      async () => {
        if ((await driver.findElements(By.css('[role="dialog"][aria-label="全屏预览图片"]'))).length > 0) return;
        const shown = (await driver.findElements(By.css('.asset-library [title="第二张"]')))[0] ?? tile;
        await shown.click().catch(() => {});
      },
      libraryPictureShown,
      "the library's picture in the full-window view",
    );
  },
  {
    prepare(dirs) {
      const made = path.join(dirs.root, "made");
      fs.mkdirSync(made);
      const [a, c, d] = [
        ["a.png", "red", "第一张.png"],
        ["c.png", "green", "第二张.png"],
        ["d.png", "blue", "第三张.png"],
      ].map(([file, color, name]) => storeMedia(dirs, WF, "image", picture(made, file, color, "320x180"), name));
      Object.assign(stack, { a: a.md5, c: c.md5, d: d.md5 });
      const ref = (entry) => ({ md5: entry.md5, ext: "png" });
      seedImageNode(dirs, { image: ref(a), images: [ref(a), ref(c), ref(d)], imageSlots: { total: 4, failed: [1] } }, [a, c, d]);
    },
  },
);

appTest(
  "an animated GIF moves on its node",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    // Its frames are red and blue in turn; the middle of the node shows both, one after the other.
    const middleColour = async () => {
      const at = await driver.executeScript(`
        const picture = document.querySelector('.react-flow__node[data-id="img"] img');
        if (!picture?.complete || picture.naturalWidth === 0) return null;
        const r = picture.getBoundingClientRect();
        return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`);
      if (!at) return null;
      const [red, green, blue] = pixelAt(Buffer.from(await driver.takeScreenshot(), "base64"), at.x, at.y);
      if (red > 200 && green < 60 && blue < 60) return "red";
      if (blue > 200 && red < 60 && green < 60) return "blue";
      return null;
    };
    await eventually(async () => (await middleColour()) === "red", "the red frame");
    await eventually(async () => (await middleColour()) === "blue", "the blue frame");
    await saveScreenshot(driver, "animated gif on its node");
  },
  {
    prepare(dirs) {
      const made = path.join(dirs.root, "made");
      fs.mkdirSync(made);
      // Half a second of red, half a second of blue, looping.
      const gif = makeMedia(made, "moving.gif", "color=c=red:s=200x150:r=2:d=0.5", [
        ...["-f", "lavfi", "-i", "color=c=blue:s=200x150:r=2:d=0.5"],
        ...["-filter_complex", "[0][1]concat=n=2:v=1", "-loop", "0"],
      ]);
      const entry = storeMedia(dirs, WF, "image", gif, "动图.gif");
      seedImageNode(dirs, { label: "", image: { md5: entry.md5, ext: "gif" } }, [entry]);
    },
  },
);

/** The JPEG with an EXIF block stating the orientation put before its first segment, as a phone camera writes it. */
function withOrientation(file, orientation) {
  const tiff = Buffer.alloc(26);
  tiff.write("MM", 0, "latin1");
  tiff.writeUInt16BE(42, 2);
  tiff.writeUInt32BE(8, 4);
  tiff.writeUInt16BE(1, 8);
  tiff.writeUInt16BE(0x0112, 10);
  tiff.writeUInt16BE(3, 12);
  tiff.writeUInt32BE(1, 14);
  tiff.writeUInt16BE(orientation, 18);
  const head = Buffer.alloc(10);
  head.writeUInt16BE(0xffe1, 0);
  head.writeUInt16BE(2 + 6 + tiff.length, 2);
  head.write("Exif\0\0", 4, "latin1");
  const jpeg = fs.readFileSync(file);
  fs.writeFileSync(file, Buffer.concat([jpeg.subarray(0, 2), head, tiff, jpeg.subarray(2)]));
  return file;
}

/** The JPEG with 1.2 MB of APP2 blocks (64 KiB each at most, as an ICC profile takes them) put before its first segment. */
function withLargeBlocksFirst(file) {
  const block = Buffer.alloc(2 + 0xffff);
  block.writeUInt16BE(0xffe2, 0);
  block.writeUInt16BE(0xffff, 2);
  const jpeg = fs.readFileSync(file);
  fs.writeFileSync(file, Buffer.concat([jpeg.subarray(0, 2), ...new Array(19).fill(block), jpeg.subarray(2)]));
  return file;
}

/** The workflow with an image node of a 1200 × 800 photo, green at its left and blue at its right, made into its file by `write`. */
function seedPhoto(dirs, write) {
  const made = path.join(dirs.root, "made");
  fs.mkdirSync(made);
  const bands = "color=c=red:s=1200x800,drawbox=x=0:y=0:w=150:h=800:color=green:t=fill,drawbox=x=1050:y=0:w=150:h=800:color=blue:t=fill";
  const photo = write(makeMedia(made, "photo.jpg", bands, ["-frames:v", "1"]));
  const entry = storeMedia(dirs, WF, "image", photo, "手机照片.jpg");
  seedImageNode(dirs, { label: "", image: { md5: entry.md5, ext: "jpg" } }, [entry]);
}

/** Waits for the photo turned a quarter clockwise (800 × 1200 upright) to make a 2:3 node, written and drawn. */
async function uprightPhotoNode(driver) {
  await nodeDataWhen(driver, "img", (data) => data.width === 480 && data.height === 720, "the upright size written");
  await eventually(async () => (await drawnSize(driver)) === "480×720", "the node drawn upright");
  await eventually(async () => /800×1200/.test(await headerText(driver, "img")), "the upright natural size in the header");
}

appTest(
  "a phone photo turned by its orientation tag makes an upright node that shows all of it",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await uprightPhotoNode(driver);
    // The stored frame's left band is green and its right band blue: turned, they are the picture's
    // top and bottom, which a node cropping the picture would cut off.
    const edgeColours = async () => {
      const at = await driver.executeScript(`
        const picture = document.querySelector('.react-flow__node[data-id="img"] img');
        if (!picture?.complete || picture.naturalWidth === 0) return null;
        const r = picture.getBoundingClientRect();
        return { x: Math.round(r.left + r.width / 2), top: Math.round(r.top + r.height * 0.03), bottom: Math.round(r.bottom - r.height * 0.03) };`);
      if (!at) return null;
      const shot = Buffer.from(await driver.takeScreenshot(), "base64");
      const name = ([red, green, blue]) => (green > 100 && red < 80 && blue < 80 ? "green" : blue > 150 && red < 80 && green < 80 ? "blue" : "other");
      return `${name(pixelAt(shot, at.x, at.top))}/${name(pixelAt(shot, at.x, at.bottom))}`;
    };
    // A pinch step over the node's middle, as the touchpad sends it (the wheel with Ctrl).
    const pinch = (deltaY) =>
      driver.executeScript(`
        const node = document.querySelector('.react-flow__node[data-id="img"]').getBoundingClientRect();
        document.querySelector(".react-flow__pane").dispatchEvent(new WheelEvent("wheel", {
          deltaY: ${deltaY}, ctrlKey: true, clientX: node.x + node.width / 2, clientY: node.y + node.height / 2, bubbles: true, cancelable: true }));`);
    const drawnFile = async () => decodeURIComponent((await shownPicture(driver)) ?? "");
    // Fitted to the window, the node is drawn wider than its thumbnail: the stored file itself is
    // drawn, turned by the web view.
    await (await driver.findElement(By.css('button[aria-label="缩放选项"]'))).click();
    await eventually(async () => /\/images\/[0-9a-f]+\.jpg$/.test(await drawnFile()), "the stored file drawn");
    await eventually(async () => (await edgeColours()) === "green/blue", "the file's top and bottom shown");
    await saveScreenshot(driver, "phone photo upright");
    // Zoomed out, the node draws its thumbnail, which the core made from the turned picture.
    await eventually(async () => {
      const zoomedOut = (await shownViewport(driver)).zoom <= 0.45;
      if (!zoomedOut) await pinch(60);
      return zoomedOut && /\/thumbs\//.test(await drawnFile());
    }, "the thumbnail drawn");
    await eventually(async () => (await edgeColours()) === "green/blue", "the thumbnail's top and bottom shown");
  },
  { prepare: (dirs) => seedPhoto(dirs, (file) => withOrientation(file, 6)) },
);

appTest(
  "a photo whose frame header lies beyond its first MiB (large blocks first) takes the picture's own size, turned by its orientation tag",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await uprightPhotoNode(driver);
    await saveScreenshot(driver, "photo with its frame header past the first MiB");
  },
  // The orientation block first, as cameras write it, then the large blocks, then the frame.
  { prepare: (dirs) => seedPhoto(dirs, (file) => withOrientation(withLargeBlocksFirst(file), 6)) },
);
