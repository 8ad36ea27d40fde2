// The asset library's video tab over many full-HD clips keeps the web process's memory near what it
// was with the library closed, whatever tiles the pointer played, and closing the library gives back
// what it took.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { appTest, eventually, screenshotWhenPainted } from "./support/app.mjs";
import { closeLibrary, openLibraryAt, playTilesInView, scrollThroughTiles } from "./support/asset_library.mjs";
import { canvasReady, seedWorkflows } from "./support/canvasView.mjs";
import { storeMedia, writeManifests } from "./support/canvas_media.mjs";
import { appProcesses, mediaThreads, peakWhile, residentOf } from "./support/web_processes.mjs";

const WF = "wf-1700000000000";
const CLIPS = 30;
/** What the open video tab may add to the web process, in MiB. */
const OPEN_BUDGET_MB = 300;
/** What may stay once the library is closed again (the page's own caches and the allocator's slack). */
const CLOSED_SLACK_MB = 120;

/** Thirty one-second H.264 clips of 1920 x 1080, each a different picture, made by one ffmpeg run. */
function prepare(dirs) {
  const made = path.join(dirs.root, "made");
  fs.mkdirSync(made);
  execFileSync("ffmpeg", [
    "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=10", "-t", String(CLIPS),
    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-force_key_frames", "expr:gte(t,n_forced)",
    "-f", "segment", "-segment_time", "1", "-reset_timestamps", "1", path.join(made, "clip-%02d.mp4"),
  ]);
  const clips = fs.readdirSync(made).sort().map((file) => storeMedia(dirs, WF, "video", path.join(made, file)));
  seedWorkflows(dirs, [{ id: WF, name: "素材", nodes: [] }]);
  writeManifests(dirs, WF, { video: clips });
}

/** The library's video elements that hold a source. */
const WITH_SOURCE = "return document.querySelectorAll('.asset-library video[src]').length;";

appTest(
  "the library's video tab over thirty full-HD clips stays within its memory budget while the pointer plays every tile in view, and gives it back when closed",
  async (app) => {
    const { driver } = app;
    await canvasReady(driver, WF);
    const web = appProcesses(app.pid()).webs[0];
    const closed = residentOf(web).rss;

    let played = [];
    const { peak } = await peakWhile(web, async () => {
      await openLibraryAt(driver, "视频");
      await scrollThroughTiles(driver, CLIPS);
      played = await playTilesInView(driver);
    });
    assert.ok(played.length > 1, `the pointer played ${played.join(", ")}`);
    assert.ok(
      peak - closed < OPEN_BUDGET_MB,
      `the open tab took ${Math.round(peak - closed)} MB over the ${Math.round(closed)} MB before, the pointer having played ${played.length} tiles`,
    );
    // The tiles the pointer left show their posters again: only the one under it holds its video.
    assert.equal(await driver.executeScript(WITH_SOURCE), 1);
    await screenshotWhenPainted(driver, "asset library video tab, the pointer on the last tile");

    // Closing gives the hovered tile's pipeline back too.
    await closeLibrary(driver);
    await eventually(() => mediaThreads(web) === 0, "no media pipeline left");
    let now = 0;
    const back = await eventually(() => (now = residentOf(web).rss) - closed < CLOSED_SLACK_MB, "the web process's memory back").catch(() => false);
    assert.ok(back, `the web process stayed at ${Math.round(now)} MB, not within ${CLOSED_SLACK_MB} MB of ${Math.round(closed)} MB`);
  },
  { prepare },
);
