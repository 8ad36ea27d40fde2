// The workflow of the media canvas benchmark, made with ffmpeg: large pictures, full-HD clips and a
// 2-hour audio whose waveform is already in the native cache, stored as the storing commands leave
// them, with their manifests. MEDIA_BENCH_FILES names a folder that keeps the made files for later
// runs (making them takes a minute; they are the same every time).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { seedWorkflows } from "../../tests/e2e/support/canvasView.mjs";
import { storeMedia, writeManifests } from "../../tests/e2e/support/canvas_media.mjs";
import { DATA, gridCell } from "../canvas/workflows.mjs";

export const PICTURES = 200;
export const CLIPS = 50;
export const PICTURE_SIZE = "3840x2160";
export const CLIP_SIZE = "1920x1080";
export const AUDIO_SECONDS = 2 * 60 * 60;
const CLIP_SECONDS = 2;
const WAVEFORM_COLUMNS = 150;
const WAVEFORM_RATE = 3000;
/** The audio node stands alone left of the grid, out of view at the opening zoom. */
export const AUDIO_NODE = { id: "audio-long", position: { x: -3000, y: 0 }, size: { width: 240, height: 80 } };

const ffmpeg = (args) => execFileSync("ffmpeg", ["-v", "error", "-y", ...args]);

/** One ffmpeg run per kind; the test pattern changes every frame, so no two files are alike. */
function makeFiles(folder) {
  ffmpeg(["-f", "lavfi", "-i", `testsrc2=s=${PICTURE_SIZE}:r=1`, "-frames:v", String(PICTURES), path.join(folder, "picture-%03d.png")]);
  ffmpeg([
    "-f", "lavfi", "-i", `testsrc2=s=${CLIP_SIZE}:r=25`, "-t", String(CLIPS * CLIP_SECONDS),
    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
    "-force_key_frames", `expr:gte(t,n_forced*${CLIP_SECONDS})`,
    "-f", "segment", "-segment_time", String(CLIP_SECONDS), "-reset_timestamps", "1", path.join(folder, "clip-%02d.mp4"),
  ]);
  const audio = path.join(folder, "long.m4a");
  ffmpeg(["-f", "lavfi", "-i", `sine=frequency=220:sample_rate=22050:duration=${AUDIO_SECONDS}`, "-ac", "2", "-c:a", "aac", "-b:a", "32k", audio]);
  return listFiles(folder);
}

function listFiles(folder) {
  const listed = (prefix) => fs.readdirSync(folder).filter((file) => file.startsWith(prefix)).sort().map((file) => path.join(folder, file));
  return { pictures: listed("picture-"), clips: listed("clip-"), audio: path.join(folder, "long.m4a") };
}

/** The waveform cache file as the native core keeps it, beside the stored audio. */
export function writeWaveform(stored, seconds = AUDIO_SECONDS) {
  const peaks = Array.from({ length: WAVEFORM_COLUMNS }, (_, at) => Math.round(Math.abs(Math.sin(at / 7)) * 1000) / 1000);
  const record = { md5: stored.md5, duration: seconds, sampleRate: WAVEFORM_RATE, peaks };
  fs.writeFileSync(path.join(path.dirname(stored.path), `${stored.md5}.json`), JSON.stringify(record));
}

/**
 * Makes the files and seeds the data folder with `first` (opened by the main window), the media
 * workflow and `others` (their nodes and files left to the caller); answers what was made
 * and how long making took.
 */
export function seedMediaWorkflow(dirs, first, workflow, others = []) {
  const began = Date.now();
  const cached = process.env.MEDIA_BENCH_FILES;
  const made = cached ?? path.join(dirs.root, "made");
  const reuse = cached && fs.existsSync(path.join(made, "long.m4a"));
  fs.mkdirSync(made, { recursive: true });
  const files = reuse ? listFiles(made) : makeFiles(made);
  const madeMs = Date.now() - began;
  const store = (kind, file) => storeMedia(dirs, workflow.id, kind, file);
  const pictures = files.pictures.map((file) => store("image", file));
  const clips = files.clips.map((file) => store("video", file));
  const audio = store("audio", files.audio);
  writeWaveform(audio);
  const ref = ({ md5, ext }) => ({ md5, ext });
  const nodes = [
    ...pictures.map((picture, at) => ({ id: `image-${at}`, type: "image", position: gridCell(at), data: { ...DATA.image(), label: `图 ${at}`, image: ref(picture) } })),
    ...clips.map((clip, at) => ({ id: `video-${at}`, type: "video", position: gridCell(PICTURES + at), data: { ...DATA.video(), label: `片 ${at}`, video: ref(clip) } })),
    { id: AUDIO_NODE.id, type: "audio", position: AUDIO_NODE.position, data: { ...DATA.audio(), label: "两小时", audio: ref(audio) } },
  ];
  seedWorkflows(dirs, [first, { ...workflow, nodes, edges: [] }, ...others]);
  writeManifests(dirs, workflow.id, { image: pictures, video: clips, audio: [audio] });
  const bytes = [...pictures, ...clips].reduce((sum, entry) => sum + entry.size, 0);
  return { madeMs, pictures: pictures.length, clips: clips.length, bytes, audio };
}
