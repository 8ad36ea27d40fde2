import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { appTest } from "./support/app.mjs";

/** The stored files of one test: a clip inside the data folder and what must stay out of reach. */
function prepareFiles(dirs) {
  const videos = path.join(dirs.dataFolder, "canvases", "wf-1", "videos");
  fs.mkdirSync(videos, { recursive: true });
  execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "testsrc2=d=2:s=160x120", "-pix_fmt", "yuv420p",
    path.join(videos, "clip.mp4")]);
  fs.writeFileSync(path.join(dirs.root, "outside.txt"), "secret");
  fs.mkdirSync(path.join(dirs.data, "com.norvane.parvel2-other"), { recursive: true });
  fs.writeFileSync(path.join(dirs.data, "com.norvane.parvel2-other", "clip.mp4"), "sibling");
  fs.symlinkSync(path.join(dirs.root, "outside.txt"), path.join(dirs.dataFolder, "escape.mp4"));
}

const address = (file) => "asset://localhost/" + encodeURIComponent(file);

async function fetchAsset(driver, url, range) {
  return driver.executeAsyncScript(
    `const [url, range, done] = arguments;
     fetch(url, { headers: range ? { Range: range } : {} })
       .then(async (r) => done({
         status: r.status,
         type: r.headers.get("Content-Type"),
         range: r.headers.get("Content-Range"),
         nosniff: r.headers.get("X-Content-Type-Options"),
         length: (await r.arrayBuffer()).byteLength,
       }), (e) => done({ error: String(e) }));`,
    url,
    range ?? null,
  );
}

appTest(
  "the asset protocol serves stored files by range and nothing outside the workflows' folders",
  async ({ driver, dirs }) => {
    const clip = path.join(dirs.dataFolder, "canvases", "wf-1", "videos", "clip.mp4");
    const size = fs.statSync(clip).size;

    const whole = await fetchAsset(driver, address(clip));
    assert.deepEqual(whole, { status: 200, type: "video/mp4", range: null, nosniff: "nosniff", length: size });
    const part = await fetchAsset(driver, address(clip), "bytes=100-199");
    assert.deepEqual(part, { status: 206, type: "video/mp4", range: `bytes 100-199/${size}`, nosniff: "nosniff", length: 100 });
    const beyond = await fetchAsset(driver, address(clip), `bytes=${size}-`);
    assert.equal(beyond.status, 416);
    assert.equal(beyond.range, `bytes */${size}`);

    const refused = [
      path.join(dirs.root, "outside.txt"),
      path.join(dirs.dataFolder, "canvases", "..", "..", "..", "outside.txt"),
      path.join(dirs.dataFolder, "escape.mp4"),
      path.join(dirs.data, "com.norvane.parvel2-other", "clip.mp4"),
    ];
    for (const file of refused) assert.equal((await fetchAsset(driver, address(file))).status, 403, file);
    for (const file of [path.join(dirs.dataFolder, "canvases", "missing.mp4"), path.join(dirs.dataFolder, "canvases", "nofolder", "a.mp4")]) {
      assert.equal((await fetchAsset(driver, address(file))).status, 404, file);
    }
  },
  { prepare: prepareFiles },
);

appTest(
  "a video element plays a stored clip through the asset protocol and seeks to its middle",
  async ({ driver, dirs }) => {
    const clip = path.join(dirs.dataFolder, "canvases", "wf-1", "videos", "clip.mp4");
    const played = await driver.executeAsyncScript(
      `const [url, done] = arguments;
       const video = document.createElement("video");
       video.muted = true;
       video.onerror = () => done({ error: video.error && video.error.code });
       video.onloadedmetadata = () => {
         const duration = video.duration;
         video.onseeked = () => done({ duration, time: video.currentTime });
         video.currentTime = duration / 2;
       };
       video.src = url;
       document.body.appendChild(video);`,
      address(clip),
    );
    assert.equal(played.duration, 2);
    assert.equal(played.time, 1);

    // The media source keeps to the same rules.
    const refused = await driver.executeAsyncScript(
      `const [url, done] = arguments;
       const video = document.createElement("video");
       video.onerror = () => done(video.error && video.error.code);
       video.onloadedmetadata = () => done("loaded");
       video.src = url;
       document.body.appendChild(video);`,
      address(path.join(dirs.dataFolder, "escape.mp4")),
    );
    assert.notEqual(refused, "loaded");
  },
  { prepare: prepareFiles },
);
