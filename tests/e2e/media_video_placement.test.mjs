// Nodes that a video's tools make, placed as large as they will be drawn.
import { By } from "selenium-webdriver";
import { appTest, eventually } from "./support/app.mjs";
import { canvasReady, seedWorkflows, storeState } from "./support/canvasView.mjs";
import { makeMedia, storeMedia, writeManifests } from "./support/canvas_media.mjs";
import { nodeLabelled, nodesDrawnApart, showBar } from "./support/video_nodes.mjs";

const WF = "wf-1700000000000";
const UPRIGHT = "video-upright";

appTest(
  "frames grabbed in quick succession from an upright video stand apart once their pictures are drawn",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    // Two grabs in a row: the second frame is placed before the first has loaded its picture.
    const grab = async (position) => {
      const bar = await showBar(driver, UPRIGHT);
      await driver.actions().move({ origin: await bar.findElement(By.css("[data-player-frame-grab]")) }).perform();
      await (await eventually(async () => (await bar.findElements(By.css(`[data-frame-grab="${position}"]`)))[0], "the frame-grab menu")).click();
    };
    await grab("first");
    await grab("current");
    for (const label of ["clip_首帧_0-00", "clip_当前帧_0-00"]) await eventually(() => nodeLabelled(driver, label), `the node of ${label}`);
    // With all in view, each frame node has loaded its picture and taken its proportions (360 × 640
    // shown 480 wide).
    await driver.findElement(By.css('button[aria-label="缩放选项"]')).click();
    await eventually(async () => {
      const frames = await storeState(driver, "state.nodes.filter((n) => n.type === 'image').map((n) => [n.data.width, n.data.height])");
      const natural = await driver.executeScript("return [...document.querySelectorAll('.react-flow__node-image .media-node__size')].map((s) => s.textContent)");
      return frames.join() === "480,853,480,853" && natural.join() === "360×640,360×640";
    }, "both frames drawn at their pictures' size");
    await nodesDrawnApart(driver, 3);
  },
  {
    prepare(dirs) {
      const clip = makeMedia(dirs.root, "upright.webm", "testsrc=size=360x640:rate=10:duration=2", ["-c:v", "libvpx", "-b:v", "200k"]);
      const entry = storeMedia(dirs, WF, "video", clip, "clip.webm");
      seedWorkflows(dirs, [{ id: WF, name: "视频", nodes: [{ id: UPRIGHT, type: "video", position: { x: 40, y: 40 }, data: { label: "", video: { md5: entry.md5, ext: entry.ext } } }] }]);
      writeManifests(dirs, WF, { video: [entry] });
    },
  },
);
