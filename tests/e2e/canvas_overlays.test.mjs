// Menus and popups of the canvas stay inside the window, the controls and popups above the nodes,
// and the title bar keeps its buttons on one line whatever the project's name.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { By, Key } from "selenium-webdriver";
import { appTest, eventually, screenshotWhenPainted } from "./support/app.mjs";
import { withOwnBackend } from "./support/backend.mjs";
import { makeMedia, storeMedia, writeManifests } from "./support/canvas_media.mjs";
import { canvasReady, nodeElement, seedWorkflows, selectNodes, storeState } from "./support/canvasView.mjs";
import { inNode, openPanel } from "./support/generation.mjs";
import { pixelAt } from "./support/png.mjs";
import { clientWindows, openWorkflowWindowPage } from "./support/windows.mjs";

const WF = "wf-1700000000000";
const EDGE_GAP = 10;

const textNode = (id, x, y, width = 437, height = 169) => ({
  id,
  type: "text",
  position: { x, y },
  data: { label: id, kind: "text", content: "正文", width, height },
});

/** The element's box and the window's size. */
const boxOf = (driver, css) =>
  driver.executeScript(
    `const box = document.querySelector(arguments[0]).getBoundingClientRect();
     return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: innerWidth, height: innerHeight };`,
    css,
  );

function assertInsideWindow(box, what) {
  assert.ok(box.left >= 0 && box.top >= 0, `${what} crosses the left or top edge: ${JSON.stringify(box)}`);
  assert.ok(box.right <= box.width - EDGE_GAP + 0.5, `${what} runs off the right edge: ${JSON.stringify(box)}`);
  assert.ok(box.bottom <= box.height - EDGE_GAP + 0.5, `${what} runs off the bottom edge: ${JSON.stringify(box)}`);
}

appTest(
  "a node menu opened at the window's right edge stays inside the window, also once 样式 makes it grow",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    // The node is wider than the window: a right-click 15 px from the window's right edge lands on it.
    const { y, height } = await nodeElement(driver, "wide").getRect();
    const windowWidth = await driver.executeScript("return innerWidth");
    await driver
      .actions()
      .move({ origin: "viewport", x: windowWidth - 15, y: Math.round(y + height / 2) })
      .contextClick()
      .perform();
    const menu = ".canvas-menu[aria-label='文本节点菜单']";
    await eventually(async () => (await driver.findElements(By.css(menu))).length === 1, "the node menu");
    assertInsideWindow(await boxOf(driver, menu), "the menu");

    await driver.findElement(By.xpath('//button[normalize-space()="样式"]')).click();
    await eventually(async () => (await driver.findElements(By.css(".text-node-menu__style"))).length === 1, "the style section");
    await screenshotWhenPainted(driver, "overlays-node-menu-style");
    assertInsideWindow(await boxOf(driver, menu), "the grown menu");
  },
  { prepare: (dirs) => seedWorkflows(dirs, [{ id: WF, name: "菜单", nodes: [textNode("wide", 0, 0, 3000, 300)] }]) },
);

/**
 * Whether the element is what is drawn at each point (its box's fractions); the selection's frame
 * and toolbar, which let presses through, are made hittable for the look, so the hit follows the
 * painting order.
 */
const drawnOver = (driver, css, points) =>
  driver.executeScript(
    `const [css, points] = arguments;
     const overlays = [...document.querySelectorAll(".selection-toolbar__frame, .selection-toolbar")];
     overlays.forEach((o) => (o.style.pointerEvents = "auto"));
     const target = document.querySelector(css);
     const box = target.getBoundingClientRect();
     const hits = points.map(([fx, fy]) => {
       const hit = document.elementFromPoint(box.left + box.width * fx, box.top + box.height * fy);
       return target.contains(hit) ? "ok" : hit ? hit.className.baseVal ?? hit.className : "nothing";
     });
     overlays.forEach((o) => (o.style.pointerEvents = ""));
     return hits;`,
    css,
    points,
  );

appTest(
  "the controls stay above selected nodes, and the history dropdown over them takes its clicks and fits its rows",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    // Two large nodes selected: their frame spans the canvas, under the controls and the dropdown.
    await selectNodes(driver, ["a", "b"]);
    await eventually(async () => (await driver.findElements(By.css(".selection-toolbar__frame"))).length === 1, "the selection frame");
    const corners = [
      [0.02, 0.05],
      [0.98, 0.05],
      [0.5, 0.5],
      [0.02, 0.95],
      [0.98, 0.95],
    ];
    assert.deepEqual(await drawnOver(driver, ".canvas-controls", corners), corners.map(() => "ok"));

    await driver.executeScript(`window.__PARVEL_AUTOMATION__.canvasStore.getState().updateNodeData("a", { content: "改过" });`);
    await driver.findElement(By.css('.canvas-tool-chevron[aria-label="查看历史"]')).click();
    await eventually(async () => (await driver.findElements(By.css(".history-panel__row"))).length >= 2, "the history rows");
    await screenshotWhenPainted(driver, "overlays-selection-under-controls");
    const rows = await driver.executeScript(
      "const rows = document.querySelector('.history-panel__rows'); return { scroll: rows.scrollWidth, client: rows.clientWidth };",
    );
    assert.ok(rows.scroll <= rows.client, `the rows are wider than the dropdown: ${JSON.stringify(rows)}`);

    // The dropdown lies over node a: a click on its step goes back to before the edit.
    await driver.findElement(By.css("button.history-panel__row--past")).click();
    await eventually(async () => (await storeState(driver, 'state.nodes.find((n) => n.id === "a").data.content')) === "正文", "the step undone");
  },
  {
    prepare: (dirs) => seedWorkflows(dirs, [{ id: WF, name: "选中", nodes: [textNode("a", 0, 0, 900, 900), textNode("b", 1000, 0, 900, 900)] }]),
  },
);

/**
 * The canvas element's box, the box of the element matching `css`, and the names of its controls
 * (`controls` inside it) that the point at their middle does not reach.
 */
const shownOnCanvas = (driver, css, controls = "button") =>
  driver.executeScript(
    `const [css, controls] = arguments;
     const box = (element) => {
       const { left, top, right, bottom } = element.getBoundingClientRect();
       return { left, top, right, bottom };
     };
     const element = document.querySelector(css);
     return {
       canvas: box(document.querySelector(".react-flow")),
       box: box(element),
       missed: [...element.querySelectorAll(controls)]
         .filter((control) => {
           const { left, top, width, height } = control.getBoundingClientRect();
           return !control.contains(document.elementFromPoint(left + width / 2, top + height / 2));
         })
         .map((control) => control.textContent || control.getAttribute("aria-label")),
     };`,
    css,
    controls,
  );

function assertWholeOnCanvas({ canvas, box, missed }, what) {
  const inside = box.left >= canvas.left && box.top >= canvas.top && box.right <= canvas.right && box.bottom <= canvas.bottom;
  assert.ok(inside, `${what} is cut by the canvas's edge: ${JSON.stringify({ canvas, box })}`);
  assert.deepEqual(missed, [], `${what}: controls out of reach`);
}

/**
 * Pans the canvas by (dx, dy) with Space held, pressing on a point of the empty pane from which the
 * move stays inside the window, and waits for the element of `followed` to follow; a long move goes
 * in steps. Two presses in a row at one point of the pane would be a double-click, which zooms in and
 * opens a menu: each press is kept away from the one before.
 */
function panner(driver, followed) {
  let lastPress = { x: -100, y: -100 };
  const frameAt = () => boxOf(driver, followed);
  const step = async (dx, dy) => {
    const start = await driver.executeScript(
      `const [dx, dy, last] = arguments;
       const canvas = document.querySelector(".react-flow").getBoundingClientRect();
       const inside = (x, y) => x > canvas.left + 4 && x < canvas.right - 4 && y > canvas.top + 4 && y < canvas.bottom - 4;
       for (let fy = 0.1; fy < 1; fy += 0.1)
         for (let fx = 0.05; fx < 1; fx += 0.05) {
           const x = Math.round(canvas.left + canvas.width * fx), y = Math.round(canvas.top + canvas.height * fy);
           const apart = Math.hypot(x - last.x, y - last.y) > 50;
           if (apart && inside(x + dx, y + dy) && document.elementFromPoint(x, y)?.classList.contains("react-flow__pane")) return { x, y };
         }
       return null;`,
      dx,
      dy,
      lastPress,
    );
    assert.ok(start, `no empty point of the pane to pan by ${dx}, ${dy} from`);
    lastPress = start;
    const before = await frameAt();
    await driver
      .actions()
      .keyDown(" ")
      .move({ origin: "viewport", ...start })
      .press()
      .move({ origin: "viewport", x: start.x + dx, y: start.y + dy, duration: 200 })
      .release()
      .keyUp(" ")
      .perform();
    await eventually(async () => {
      const now = await frameAt();
      return Math.round(now.left - before.left) === dx && Math.round(now.top - before.top) === dy;
    }, `the canvas panned by ${dx}, ${dy}`);
  };
  return async (dx, dy) => {
    const steps = Math.max(1, Math.ceil(Math.abs(dx) / 800), Math.ceil(Math.abs(dy) / 500));
    for (let i = 0; i < steps; i++) {
      const part = (whole) => Math.round((whole * (i + 1)) / steps) - Math.round((whole * i) / steps);
      await step(part(dx), part(dy));
    }
  };
}

appTest(
  "the selection toolbar stays whole inside the canvas, its buttons clickable, where the selection meets the canvas's edges",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await selectNodes(driver, ["a", "b"]);
    await eventually(async () => (await driver.findElements(By.css(".selection-toolbar__frame"))).length === 1, "the selection frame");
    const panBy = panner(driver, ".selection-toolbar__frame");
    const middle = (box) => (box.left + box.right) / 2;
    // Each move is from where the previous case left the selection.
    const cases = [
      ["at the top edge", (frame, canvas) => [0, canvas.top + 4 - frame.top]],
      ["reaching above the top edge", (frame, canvas) => [0, canvas.top - 60 - frame.top]],
      ["centred on the left edge", (frame, canvas) => [canvas.left + 10 - middle(frame), canvas.top + 200 - frame.top]],
      ["centred on the right edge", (frame, canvas) => [canvas.right - 10 - middle(frame), 0]],
    ];
    for (const [where, move] of cases) {
      const [dx, dy] = move(await boxOf(driver, ".selection-toolbar__frame"), await boxOf(driver, ".react-flow")).map(Math.round);
      await panBy(dx, dy);
      await screenshotWhenPainted(driver, `overlays-selection-toolbar-${where}`);
      assertWholeOnCanvas(await shownOnCanvas(driver, ".selection-toolbar"), `${where}, the toolbar`);
    }

    // A click on the toolbar's button reaches it: both nodes are locked.
    await driver.findElement(By.css('.selection-toolbar button[title="锁定选中节点"]')).click();
    await eventually(async () => (await storeState(driver, "state.nodes.every((n) => n.data.locked === true)")), "the nodes locked");
  },
  {
    prepare: (dirs) => seedWorkflows(dirs, [{ id: WF, name: "边缘", nodes: [textNode("a", 0, 0), textNode("b", 500, 0)] }]),
  },
);

/** Seeds a workflow of one video node, at (x, 0), holding a VP8 clip made from the lavfi source. */
/** A video node, after it the image nodes of `upstream` (their colours) to its left feeding it, named at length. */
function seedVideoNode(dirs, { id, name, source, x = 0, upstream = [] }) {
  const clip = makeMedia(dirs.root, `${id}.webm`, source, ["-c:v", "libvpx", "-b:v", "200k"]);
  const stored = storeMedia(dirs, WF, "video", clip, `${id}.webm`);
  const node = { id, type: "video", position: { x, y: 0 }, data: { label: "", video: { md5: stored.md5, ext: stored.ext } } };
  const pictures = upstream.map((colour) => storeMedia(dirs, WF, "image", makeMedia(dirs.root, `${colour}.png`, `color=c=${colour}:s=64x48`, ["-frames:v", "1"]), `${colour}.png`));
  const images = pictures.map((picture, i) => ({ id: `up-${i + 1}`, type: "image", position: { x: x - 700, y: i * 320 }, data: { label: `第${i + 1}幕主角参考图（正面全身，暖色调，逆光，室外）`, image: { md5: picture.md5, ext: picture.ext } } }));
  const edges = images.map((image) => ({ id: `e-${image.id}`, source: image.id, target: id, type: "animated" }));
  seedWorkflows(dirs, [{ id: WF, name, nodes: [node, ...images], edges }]);
  writeManifests(dirs, WF, { video: [stored], image: pictures });
}

/** Shows the video node's player bar by moving the pointer onto its body, `above` px over its bottom edge. */
async function showPlayerBar(driver, nodeId, above = 60) {
  const body = await driver.findElement(By.css(`.react-flow__node[data-id="${nodeId}"] .video-node__body`));
  const { x, y, width, height } = await body.getRect();
  await driver.actions().move({ origin: "viewport", x: Math.round(x + width / 2), y: Math.round(y + height - above) }).perform();
  const bar = `.react-flow__node[data-id="${nodeId}"] [data-player-bar]`;
  await eventually(async () => (await driver.findElements(By.css(bar))).length > 0, "the player bar");
  return bar;
}

/** Moves the pointer onto the bar's control and waits for the popup it shows. */
async function hoverForPopup(driver, bar, control, popup) {
  await driver.actions().move({ origin: await driver.findElement(By.css(`${bar} ${control}`)) }).perform();
  await eventually(async () => (await driver.findElements(By.css(`${bar} ${popup}`))).length > 0, popup);
  await screenshotWhenPainted(driver, `overlays-player-${popup.replace(/\W+/g, "-")}`);
  return `${bar} ${popup}`;
}

appTest(
  "a narrow video node's player bar shows every control, and its frame-grab menu and volume slider open whole inside the canvas at its top edge",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    // A phone's upright recording: the node is narrower than the bar's controls.
    await eventually(async () => (await storeState(driver, 'state.nodes[0].data.width')) === 187, "the node sized from its video");
    let bar = await showPlayerBar(driver, "tall");
    await screenshotWhenPainted(driver, "overlays-player-narrow-node");
    assertWholeOnCanvas(await shownOnCanvas(driver, bar), "the player bar");

    // Only the node's bottom 70 px show under the canvas's top edge.
    const node = await boxOf(driver, '.react-flow__node[data-id="tall"] .video-node__body');
    const canvas = await boxOf(driver, ".react-flow");
    await panner(driver, '.react-flow__node[data-id="tall"]')(0, Math.round(canvas.top + 70 - node.bottom));
    bar = await showPlayerBar(driver, "tall", 45);
    const slider = await hoverForPopup(driver, bar, "[data-player-mute]", ".player-bar__volume-slider");
    assertWholeOnCanvas(await shownOnCanvas(driver, slider, "[data-player-volume-track]"), "the volume slider");
    const menu = await hoverForPopup(driver, bar, "[data-player-frame-grab]", ".player-bar__grab-menu");
    assertWholeOnCanvas(await shownOnCanvas(driver, menu), "the frame-grab menu");

    await driver.findElement(By.css(`${menu} [data-frame-grab="first"]`)).click();
    await eventually(async () => (await storeState(driver, 'state.nodes.some((n) => n.type === "image")')), "the first frame's node");
  },
  {
    prepare: (dirs) => seedVideoNode(dirs, { id: "tall", name: "播放", source: "testsrc=size=234x506:rate=10:duration=3" }),
  },
);

appTest(
  "the mention list of a node's prompt opens whole inside the canvas where the panel nears the canvas's bottom edge",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await openPanel(driver, "img");
    // The panel's bottom 12 px above the window's bottom, where the canvas ends (10 px, the least
    // room the panel keeps there, would put it above its node once the pan rounds the other way),
    // and left of the canvas controls, which a panel keeps clear of as well.
    const pan = panner(driver, ".gen-panel");
    const [panel, controls] = [await boxOf(driver, ".gen-panel"), await boxOf(driver, ".canvas-controls")];
    await pan(Math.min(0, Math.round(controls.left - 40 - panel.right)), 0);
    const { bottom, height: windowHeight } = await boxOf(driver, ".gen-panel");
    await pan(0, Math.round(windowHeight - 12 - bottom));
    const field = await inNode(driver, "img", ".gen-panel .cm-content", "the prompt field");
    await field.click();
    await field.sendKeys("@");
    await eventually(async () => (await driver.findElements(By.css(".mention-list__row"))).length === 4, "the mention list");
    await screenshotWhenPainted(driver, "overlays-mention-list-bottom");
    assertWholeOnCanvas(await shownOnCanvas(driver, ".mention-list", ".mention-list__row"), "the mention list");

    await driver.findElement(By.xpath('//li[@role="option"][contains(., "@图片4")]')).click();
    await eventually(async () => (await field.getText()).includes("图片4"), "the fourth picture mentioned");
  },
  {
    prepare(dirs) {
      const pictures = ["red", "blue", "green", "yellow"].map((colour) =>
        storeMedia(dirs, WF, "image", makeMedia(dirs.root, `${colour}.png`, `color=c=${colour}:s=64x48`, ["-frames:v", "1"]), `${colour}.png`),
      );
      const upstream = pictures.map((picture, i) => ({
        id: `up-${i + 1}`,
        type: "image",
        // A column centred on the target's height, which keeps the target's header in the first view.
        position: { x: -700, y: (i - 1.5) * 320 },
        data: { label: "", kind: "image", image: { md5: picture.md5, ext: picture.ext } },
      }));
      const target = { id: "img", type: "image", position: { x: 0, y: 0 }, data: { label: "", kind: "image" } };
      const edges = upstream.map((node) => ({ id: `e-${node.id}`, source: node.id, target: "img", type: "animated" }));
      seedWorkflows(dirs, [{ id: WF, name: "提及", nodes: [...upstream, target], edges }]);
      writeManifests(dirs, WF, { image: pictures });
    },
  },
);

const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

appTest(
  "an audio node's generation panel hides the picture under it, and stays inside the 1280 x 800 window where the node nears its bottom-right corner",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await openPanel(driver, "a");
    await screenshotWhenPainted(driver, "overlays-audio-panel-over-picture");
    // Two points of the prompt's empty lower part: one over the picture, one over the bare canvas.
    const points = await driver.executeScript(`
      const prompt = document.querySelector(".gen-panel__prompt").getBoundingClientRect();
      const picture = document.querySelector('.react-flow__node[data-id="pic"]').getBoundingClientRect();
      const y = Math.round(prompt.bottom - 6);
      return { over: [Math.round((picture.left + prompt.right) / 2), y], bare: [Math.round(prompt.left + 40), y], inside: picture.left < prompt.right - 20 };`);
    assert.ok(points.inside, "the picture does not lie under the panel");
    const shot = Buffer.from(await driver.takeScreenshot(), "base64");
    assert.deepEqual(pixelAt(shot, ...points.over), pixelAt(shot, ...points.bare), "the picture shows through the panel");

    const node = '.react-flow__node[data-id="a"] .media-node__body';
    const { right, bottom, width, height } = await boxOf(driver, node);
    assert.deepEqual([width, height], [1280, 800]);
    await panner(driver, node)(Math.round(width - 20 - right), Math.round(height - 20 - bottom));
    await screenshotWhenPainted(driver, "overlays-audio-panel-bottom-right");
    const panel = await boxOf(driver, ".gen-panel");
    assertInsideWindow(panel, "the panel");
    // With no room under the node, it opens above it, clear of the node and its toolbar.
    for (const [css, what] of [[node, "the node"], [".selection-toolbar", "the selection toolbar"]]) {
      const other = await boxOf(driver, css);
      assert.ok(!overlap(panel, other), `the panel covers ${what}: ${JSON.stringify({ panel, other })}`);
    }
  },
  {
    prepare(dirs) {
      const picture = storeMedia(dirs, WF, "image", makeMedia(dirs.root, "bars.png", "testsrc2=s=480x298", ["-frames:v", "1"]), "bars.png");
      const nodes = [
        { id: "a", type: "audio", position: { x: 0, y: 0 }, data: { label: "" } },
        { id: "pic", type: "image", position: { x: 260, y: 40 }, data: { label: "", kind: "image", image: { md5: picture.md5, ext: picture.ext } } },
      ];
      seedWorkflows(dirs, [{ id: WF, name: "面板", nodes }]);
      writeManifests(dirs, WF, { image: [picture] });
    },
  },
);


appTest(
  "a tall video node's generation panel leaves its player bar free at the canvas's bottom edge, and the rail free at its left edge",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    // 360 × 720 held to 700 high and shown at 0.8 (280 × 560), once the metadata is read.
    await eventually(() => storeState(driver, `state.nodes[0].data.height === 560`), "the node's size from its video");
    await openPanel(driver, "tall");
    const node = '.react-flow__node[data-id="tall"] .media-node__body';
    const pan = panner(driver, node);
    // The body's bottom 20 px above the canvas's: no room for the panel under the node, nor above it.
    const canvas = await boxOf(driver, ".react-flow");
    const body = await boxOf(driver, node);
    await pan(0, Math.round(canvas.bottom - 20 - body.bottom));
    await driver.actions().move({ origin: await driver.findElement(By.css(`${node} video`)) }).perform();
    const bar = await eventually(async () => (await driver.findElements(By.css(`${node} [data-player-bar]`)))[0], "the player bar");
    await screenshotWhenPainted(driver, "overlays-video-panel-bottom-edge");
    const panel = await boxOf(driver, ".gen-panel");
    assert.ok(!overlap(panel, await boxOf(driver, `${node} [data-player-bar]`)), `the panel covers the player bar: ${JSON.stringify(panel)}`);
    await (await bar.findElement(By.css("[data-player-play]"))).click();
    await eventually(() => driver.executeScript(`return !document.querySelector('${node} video').paused;`), "the video playing");

    // At the canvas's left edge the panel keeps clear of the rail.
    await pan(Math.round(canvas.left + 2 - (await boxOf(driver, node)).left), -300);
    await screenshotWhenPainted(driver, "overlays-video-panel-left-edge");
    const rail = await boxOf(driver, ".canvas-left-toolbar");
    const shifted = await boxOf(driver, ".gen-panel");
    assert.ok(shifted.left >= rail.right, `the panel lies under the rail: ${JSON.stringify({ panel: shifted, rail })}`);
  },
  {
    // Long enough to be still playing when looked at; two frames a second are enough for that.
    prepare: (dirs) => seedVideoNode(dirs, { id: "tall", name: "面板", source: "testsrc=size=360x720:rate=2:duration=20", x: 200 }),
  },
);

appTest(
  "with the minimap switched on, a video node's generation panel at the canvas's bottom right keeps off it, and so do its toolbar and its @ list; the minimap keeps off the controls",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    // 640 × 360 shown at 0.8 of its size, once the metadata is read.
    await eventually(() => storeState(driver, "state.nodes[0].data.width === 512"), "the node's size from its video");
    // The node near the bottom-right corner, where its panel hangs under it down to where the
    // minimap stands once shown, above the controls.
    const node = '.react-flow__node[data-id="clip"] .media-node__body';
    const [canvas, body] = [await boxOf(driver, ".react-flow"), await boxOf(driver, node)];
    await panner(driver, node)(Math.round(canvas.right - 40 - body.right), Math.round(canvas.bottom - 320 - body.bottom));
    await openPanel(driver, "clip");
    await driver.findElement(By.css('[aria-label="显示小地图"]')).click();
    await eventually(async () => (await driver.findElements(By.css(".canvas-minimap"))).length === 1, "the minimap");
    await screenshotWhenPainted(driver, "overlays-video-panel-minimap");

    const [panel, minimap, controls] = [await boxOf(driver, ".gen-panel"), await boxOf(driver, ".canvas-minimap"), await boxOf(driver, ".canvas-controls")];
    assert.ok(!overlap(panel, minimap), `the minimap covers the panel: ${JSON.stringify({ panel, minimap })}`);
    assert.ok(!overlap(minimap, controls), `the minimap lies on the controls: ${JSON.stringify({ minimap, controls })}`);
    assert.ok(!overlap(panel, await boxOf(driver, node)), "the panel covers its node");
    const { missed } = await shownOnCanvas(driver, ".gen-panel", ".cm-content, button:not(:disabled)");
    assert.deepEqual(missed, [], `the panel's controls out of reach: ${missed}`);

    // Lower down, the node's lock and hide toolbar would stand at the minimap's height, reaching under it.
    const toolbar = await boxOf(driver, ".selection-toolbar");
    await panner(driver, node)(0, Math.round((minimap.top + minimap.bottom - toolbar.top - toolbar.bottom) / 2));
    await screenshotWhenPainted(driver, "overlays-node-toolbar-minimap");
    const shown = await shownOnCanvas(driver, ".selection-toolbar");
    assert.ok(!overlap(shown.box, minimap), `the minimap covers the node's toolbar: ${JSON.stringify({ toolbar: shown.box, minimap })}`);
    assert.deepEqual(shown.missed, [], "the toolbar's buttons out of reach");

    // The panel under its node, just above the minimap: the @ list, with room below it on the
    // canvas, opens above its field rather than under the minimap.
    const nodeBottom = minimap.top - 12 - (panel.bottom - panel.top) - 6;
    await panner(driver, node)(0, Math.round(nodeBottom - (await boxOf(driver, node)).bottom));
    await eventually(async () => (await boxOf(driver, ".gen-panel")).top > nodeBottom, "the panel under its node");
    const field = await inNode(driver, "clip", ".gen-panel .cm-content");
    await field.click();
    await field.sendKeys("@");
    await eventually(async () => (await driver.findElements(By.css(".mention-list__row"))).length === 4, "the @ list");
    await screenshotWhenPainted(driver, "overlays-mention-list-minimap");
    const mentions = await shownOnCanvas(driver, ".mention-list", ".mention-list__row");
    assert.ok(!overlap(mentions.box, minimap), `the minimap covers the @ list: ${JSON.stringify({ list: mentions.box, minimap })}`);
    assertWholeOnCanvas(mentions, "the @ list");
  },
  {
    prepare: (dirs) =>
      seedVideoNode(dirs, { id: "clip", name: "小地图", source: "testsrc=size=640x360:rate=5:duration=1", upstream: ["red", "blue", "green", "yellow"] }),
  },
);

appTest(
  "a single selected node at the canvas's top edge keeps its lock and hide toolbar off its generation panel",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await openPanel(driver, "img");
    await eventually(async () => (await driver.findElements(By.css(".selection-toolbar"))).length === 1, "the toolbar");
    // No room above the node's top, 10 px under the canvas's top edge.
    const node = '.react-flow__node[data-id="img"] .media-node__body';
    const canvas = await boxOf(driver, ".react-flow");
    await panner(driver, node)(0, Math.round(canvas.top + 10 - (await boxOf(driver, node)).top));
    await screenshotWhenPainted(driver, "overlays-single-node-toolbar-top-edge");
    const toolbar = await shownOnCanvas(driver, ".selection-toolbar");
    assertWholeOnCanvas(toolbar, "the toolbar");
    const panel = await boxOf(driver, ".gen-panel");
    assert.ok(!overlap(toolbar.box, panel), `the toolbar covers the panel: ${JSON.stringify({ toolbar: toolbar.box, panel })}`);
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [{ id: WF, name: "面板", nodes: [{ id: "img", type: "image", position: { x: 0, y: 0 }, data: { label: "", kind: "image" } }] }]),
  },
);

appTest(
  "a node's generation panel follows its node back and forth through undo and redo, inside the window and off the rail",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await openPanel(driver, "img");
    const node = '.react-flow__node[data-id="img"] .media-node__body';
    // The node at the canvas's right edge, its panel kept inside the window.
    const canvas = await boxOf(driver, ".react-flow");
    await panner(driver, node)(Math.round(canvas.right - 20 - (await boxOf(driver, node)).right), 0);
    const placed = await storeState(driver, 'state.nodes[0].position');
    // Dragged by its body to the canvas's left edge, just right of the rail, in steps as a hand would.
    const rail = await boxOf(driver, ".canvas-left-toolbar");
    const body = await boxOf(driver, node);
    const from = { x: Math.round(body.left + 40), y: Math.round(body.top + 40) };
    const dx = Math.round(rail.right + 20 - body.left);
    const drag = driver.actions().move({ origin: "viewport", ...from }).press();
    for (const part of [0.02, 0.1, 0.4, 0.7, 1]) drag.move({ origin: "viewport", x: from.x + Math.round(dx * part), y: from.y });
    await drag.release().perform();
    await eventually(async () => (await storeState(driver, 'state.nodes[0].position.x')) < placed.x - 300, "the node dragged left");
    const moved = await storeState(driver, 'state.nodes[0].position');

    const holds = async (where, position) => {
      await eventually(async () => JSON.stringify(await storeState(driver, 'state.nodes[0].position')) === JSON.stringify(position), `the node ${where}`);
      await screenshotWhenPainted(driver, `overlays-panel-after-${where}`);
      const panel = await boxOf(driver, ".gen-panel");
      assertInsideWindow(panel, `${where}, the panel`);
      assert.ok(panel.left >= (await boxOf(driver, ".canvas-left-toolbar")).right, `${where}, the panel lies under the rail: ${JSON.stringify(panel)}`);
      const { missed } = await shownOnCanvas(driver, ".gen-panel", ".cm-content, .gen-generate");
      assert.deepEqual(missed, [], `${where}, the panel's controls out of reach`);
    };
    await driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
    await holds("undo", placed);
    await driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys("z").keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await holds("redo", moved);
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [{ id: WF, name: "撤销", nodes: [{ id: "img", type: "image", position: { x: 0, y: 0 }, data: { label: "", kind: "image" } }] }]),
  },
);

/**
 * Whether the open list is drawn over what it reaches of its node's lock and hide toolbar and +
 * handles (hit at the middle of each overlap; the toolbar, which lets presses through, made
 * hittable for the look), and whether it opened above its opener.
 */
const drawnOverNode = (driver, list, nodeId, opener) =>
  driver.executeScript(
    `const [css, nodeId, openerCss] = arguments;
     const list = document.querySelector(css);
     const box = list.getBoundingClientRect();
     const node = '.react-flow__node[data-id="' + nodeId + '"]';
     const toolbar = document.querySelector(".selection-toolbar");
     toolbar.style.pointerEvents = "auto";
     const found = [toolbar, ...document.querySelectorAll(node + " .canvas-handle")].map((element) => {
       const other = element.getBoundingClientRect();
       const [left, right] = [Math.max(box.left, other.left), Math.min(box.right, other.right)];
       const [top, bottom] = [Math.max(box.top, other.top), Math.min(box.bottom, other.bottom)];
       if (left >= right || top >= bottom) return null;
       const hit = document.elementFromPoint((left + right) / 2, (top + bottom) / 2);
       return { what: element.className, over: list.contains(hit) };
     });
     toolbar.style.pointerEvents = "";
     const from = document.querySelector(node + " " + openerCss).getBoundingClientRect();
     return { up: box.bottom <= from.top, found: found.filter(Boolean) };`,
    list,
    nodeId,
    opener,
  );

appTest(
  "a node's model and parameter lists opening upwards are drawn over its lock and hide toolbar and its + handles",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await openPanel(driver, "a");
    // The panel under its node, its bottom 12 px above the window's: the lists open upwards, over the node.
    const pan = panner(driver, ".gen-panel");
    const { bottom, height } = await boxOf(driver, ".gen-panel");
    await pan(0, Math.round(height - 12 - bottom));
    for (const [trigger, list, name] of [
      [".gen-model__trigger", ".gen-model__list", "model"],
      [".gen-params__trigger", ".gen-params__panel", "parameter"],
    ]) {
      await (await inNode(driver, "a", `.gen-panel ${trigger}`)).click();
      await eventually(async () => (await driver.findElements(By.css(list))).length === 1, `the ${name} list`);
      await screenshotWhenPainted(driver, `overlays-${name}-list-upwards`);
      const covered = await drawnOverNode(driver, list, "a", `.gen-panel ${trigger}`);
      assert.ok(covered.up, `the ${name} list did not open upwards`);
      assert.ok(covered.found.length >= 2, `the ${name} list reaches neither the toolbar nor a handle: ${JSON.stringify(covered)}`);
      assert.deepEqual(covered.found.filter((f) => !f.over).map((f) => f.what), [], `the ${name} list is drawn under them`);
      await (await inNode(driver, "a", `.gen-panel ${trigger}`)).click();
      await eventually(async () => (await driver.findElements(By.css(list))).length === 0, `the ${name} list closed`);
    }
  },
  withOwnBackend({
    async prepare(dirs) {
      const offered = await (await fetch(`${dirs.backend.base}/api/models`)).json();
      const audio = offered.find((model) => model.type === "AUDIO");
      const more = Array.from({ length: 20 }, (_, i) => ({ ...audio, code: `voice-${i}`, name: `语音模型 ${i}`, remark: "音色克隆" }));
      audio.paramsJson = JSON.stringify(["female", "male", "child", "elder", "robot", "whisper"].map((voice, i) => ({ key: `voice${i}`, name: `音色${i}`, options: [{ value: voice, label: voice }, { value: `${voice}-2`, label: `${voice}-2` }] })));
      await dirs.backend.control("models", "PUT", [...offered, ...more]);
      seedWorkflows(dirs, [{ id: WF, name: "列表", nodes: [{ id: "a", type: "audio", position: { x: 0, y: 0 }, data: { label: "" } }] }]);
    },
  }),
);

appTest(
  "a node's @ list opening upwards is drawn over its + handle",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await openPanel(driver, "img");
    // As for the list at the canvas's bottom edge: the panel left of the controls, under its node, its
    // bottom near the window's; followed by its node, since the panel kept on the canvas need not move as much.
    const body = '.react-flow__node[data-id="img"] .media-node__body';
    const pan = panner(driver, body);
    const [panel, controls, node] = [await boxOf(driver, ".gen-panel"), await boxOf(driver, ".canvas-controls"), await boxOf(driver, body)];
    // The panel hangs centred under its node.
    await pan(Math.min(0, Math.round(controls.left - 40 - (panel.right - panel.left) / 2 - (node.left + node.right) / 2)), 0);
    const { bottom, height } = await boxOf(driver, body);
    await pan(0, Math.round(height - 30 - (panel.bottom - panel.top) - bottom));
    const placed = { panel: await boxOf(driver, ".gen-panel"), node: await boxOf(driver, body), controls };
    assert.ok(placed.panel.top > placed.node.bottom, `the panel is not under its node: ${JSON.stringify(placed)}`);
    const field = await inNode(driver, "img", ".gen-panel .cm-content", "the prompt field");
    await field.click();
    await field.sendKeys("@");
    await eventually(async () => (await driver.findElements(By.css(".mention-list__row"))).length === 8, "the @ list");
    await screenshotWhenPainted(driver, "overlays-mention-list-upwards");
    const covered = await drawnOverNode(driver, ".mention-list", "img", ".gen-panel .prompt-field");
    assert.ok(covered.up, "the @ list did not open upwards");
    assert.ok(covered.found.length >= 1, `the @ list reaches no handle: ${JSON.stringify(covered)}`);
    assert.deepEqual(covered.found.filter((f) => !f.over).map((f) => f.what), [], "the @ list is drawn under them");
  },
  {
    prepare(dirs) {
      const picture = storeMedia(dirs, WF, "image", makeMedia(dirs.root, "red.png", "color=c=red:s=64x48", ["-frames:v", "1"]), "red.png");
      const upstream = Array.from({ length: 8 }, (_, i) => ({
        id: `up-${i + 1}`,
        type: "image",
        // Two columns of four, which keep the target's header in the first view.
        position: { x: i < 4 ? -700 : -1400, y: ((i % 4) - 1.5) * 320 },
        data: { label: "", kind: "image", image: { md5: picture.md5, ext: picture.ext } },
      }));
      const target = { id: "img", type: "image", position: { x: 0, y: 0 }, data: { label: "", kind: "image" } };
      const edges = upstream.map((node) => ({ id: `e-${node.id}`, source: node.id, target: "img", type: "animated" }));
      seedWorkflows(dirs, [{ id: WF, name: "提及", nodes: [...upstream, target], edges }]);
      writeManifests(dirs, WF, { image: [picture] });
    },
  },
);

appTest(
  "a long project name gives way in the title bar: the new-node buttons keep one line and the power badge shows whole",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await screenshotWhenPainted(driver, "overlays-title-bar-long-name");
    const bar = await driver.executeScript(`
      const name = document.querySelector(".title-bar__name");
      const badge = document.querySelector(".title-bar .wallet-badge");
      return {
        nameCut: name.scrollWidth > name.clientWidth,
        badgeCut: !badge || badge.scrollWidth > badge.clientWidth,
        buttons: [...document.querySelectorAll(".new-node-button")].map((button) => {
          const label = button.querySelector("span").getBoundingClientRect();
          return { text: button.textContent, oneLine: label.height <= parseFloat(getComputedStyle(button).fontSize) * 1.6 };
        }),
      };`);
    assert.equal(bar.nameCut, true, "the name is shortened");
    assert.equal(bar.badgeCut, false, "the badge shows whole");
    assert.deepEqual(
      bar.buttons.filter((button) => !button.oneLine).map((button) => button.text),
      [],
      "buttons wrapped onto two lines",
    );
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [{ id: WF, name: "一个名字很长很长的项目".repeat(6), nodes: [textNode("t", 0, 0)] }]),
  },
);

/** Local date keys of the last `days` days, oldest first, as the page counts its calls by. */
function lastLocalDates(days) {
  const twoDigits = (n) => String(n).padStart(2, "0");
  return Array.from({ length: days }, (_, i) => {
    const day = new Date();
    day.setDate(day.getDate() - (days - 1 - i));
    return `${day.getFullYear()}-${twoDigits(day.getMonth() + 1)}-${twoDigits(day.getDate())}`;
  });
}

appTest(
  "the usage chart's long values each stay above their own bar: none runs over the next",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await (await driver.findElement(By.css(".title-bar .wallet-badge"))).click();
    await eventually(async () => (await driver.findElements(By.css(".bar-chart__value"))).length === 7, "the chart's seven values");
    await screenshotWhenPainted(driver, "usage-chart-long-values");
    const values = await driver.executeScript(`
      return [...document.querySelectorAll(".bar-chart__slot")].map((slot) => {
        const value = slot.querySelector(".bar-chart__value");
        const own = slot.getBoundingClientRect();
        const box = value.getBoundingClientRect();
        return { text: value.textContent, inside: box.left >= own.left - 0.5 && box.right <= own.right + 0.5, cut: value.scrollWidth > value.clientWidth };
      });`);
    assert.deepEqual(values.filter((value) => !value.inside), [], `values beyond their bars: ${JSON.stringify(values)}`);
    // Written to fit: none needs cutting with seven bars.
    assert.deepEqual(values.filter((value) => value.cut), [], `values cut: ${JSON.stringify(values)}`);
  },
  {
    prepare(dirs) {
      seedWorkflows(dirs, [{ id: WF, name: "用量", nodes: [textNode("t", 0, 0)] }]);
      const counts = [1_234_567_890, 98_765, 5, 123_456_789_012, 7_777_777, 42, 99_999];
      const days = Object.fromEntries(lastLocalDates(7).map((date, i) => [date, [counts[i], ...new Array(23).fill(0)]]));
      const storeFile = path.join(dirs.dataFolder, "parvel2-store.json");
      const store = JSON.parse(fs.readFileSync(storeFile, "utf8"));
      const chart = { powerChartMetricByWorkflow: { [WF]: "calls" }, powerChartDaysByWorkflow: { [WF]: 7 } };
      store.settings = { ...store.settings, canvas: { ...store.settings.canvas, ...chart } };
      fs.writeFileSync(storeFile, JSON.stringify({ ...store, "call-stats": { days } }));
    },
  },
);

appTest(
  "in a workflow window at its smallest, the shortcut help popup stays inside the window with every column shown",
  async ({ driver }) => {
    await openWorkflowWindowPage(driver, WF);
    await canvasReady(driver, WF);
    const own = await eventually(() => clientWindows().find((w) => w.mapped && w.minSize?.[0] === 900), "the workflow window");
    execFileSync("xdotool", ["windowsize", own.id, "900", "600"]);
    await eventually(async () => (await driver.executeScript("return innerWidth === 900 && innerHeight === 600")), "the window at 900 x 600");
    await driver.findElement(By.css('[aria-label="快捷键速查"]')).click();
    await eventually(async () => (await driver.findElements(By.css(".canvas-help"))).length === 1, "the help popup");
    await screenshotWhenPainted(driver, "overlays-help-smallest-window");
    const box = await boxOf(driver, ".canvas-help");
    assert.ok(box.left >= 0 && box.top >= 0 && box.right <= box.width && box.bottom <= box.height, `the popup leaves the window: ${JSON.stringify(box)}`);
    const columns = await driver.executeScript(`
      const help = document.querySelector(".canvas-help");
      const inside = help.getBoundingClientRect();
      return [...help.querySelectorAll(".canvas-help-column")].every((column) => {
        const box = column.getBoundingClientRect();
        return box.left >= inside.left && box.right <= inside.right;
      });`);
    assert.equal(columns, true, "a column is cut off");
  },
  { prepare: (dirs) => seedWorkflows(dirs, [{ id: WF, name: "帮助", nodes: [] }]) },
);

/** Clicks with a real X pointer (xdotool) at a point of the window's page. */
function xLeftClick(window, { x, y }) {
  execFileSync("xdotool", ["mousemove", "--sync", String(window.x + Math.round(x)), String(window.y + Math.round(y)), "click", "1"]);
}

appTest(
  "a menu opened by a right-click closes on the first left press outside it, a real X click",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    const main = await eventually(() => clientWindows().find((w) => w.mapped && w.minSize?.[0] === 1280), "the main window");
    const menuShown = async (label) => (await driver.findElements(By.css(`.canvas-menu[aria-label='${label}']`))).length === 1;
    const node = await boxOf(driver, '.react-flow__node[data-id="t"]');
    const onNode = { x: (node.left + node.right) / 2, y: (node.top + node.bottom) / 2 };
    const emptyCanvas = { x: node.right + 200, y: node.bottom + 150 };

    // The driver's right-click leaves the engine counting the right button as held (its release comes
    // as the left button's): the engine then reports the next left press without a pointer press.
    for (const [name, label, at, outside] of [
      ["node", "文本节点菜单", onNode, emptyCanvas],
      ["canvas", "画布右键菜单", emptyCanvas, onNode],
    ]) {
      await driver.actions().move({ origin: "viewport", x: Math.round(at.x), y: Math.round(at.y) }).contextClick().perform();
      await eventually(() => menuShown(label), `the menu ${label}`);
      await screenshotWhenPainted(driver, `overlays-right-click-${name}-menu`);
      xLeftClick(main, outside);
      await eventually(async () => !(await menuShown(label)), `the menu ${label} closed by the press outside it`);
    }
  },
  { prepare: (dirs) => seedWorkflows(dirs, [{ id: WF, name: "右键", nodes: [textNode("t", 0, 0)] }]) },
);
