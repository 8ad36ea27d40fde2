// The audio workflow of the media memory benchmark: many short audio files made with ffmpeg, each
// an audio node on the grid with its waveform in the native cache. MEDIA_BENCH_FILES keeps the made
// files for later runs, beside the media canvas benchmark's.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { storeMedia, writeManifests } from "../../tests/e2e/support/canvas_media.mjs";
import { DATA, gridCell } from "../canvas/workflows.mjs";
import { writeWaveform } from "../media_canvas/media.mjs";

export const AUDIOS = 30;
const AUDIO_SECONDS = 20;

/** The first AUDIOS segments (the segmenter may cut one more, a short one). */
function audioFiles(folder) {
  const listed = () => fs.readdirSync(folder).filter((file) => file.startsWith("tune-")).sort().slice(0, AUDIOS).map((file) => path.join(folder, file));
  if (listed().length === AUDIOS) return listed();
  // One tone whose pitch climbs: every segment differs from the others.
  execFileSync("ffmpeg", [
    "-v", "error", "-y", "-f", "lavfi", "-i", `aevalsrc=sin(2*PI*(200+t)*t):s=44100:d=${AUDIOS * AUDIO_SECONDS}`,
    "-ac", "2", "-c:a", "aac", "-b:a", "96k", "-f", "segment", "-segment_time", String(AUDIO_SECONDS), path.join(folder, "tune-%02d.m4a"),
  ]);
  return listed();
}

/**
 * Makes or reuses the files, stores them into the seeded workflow `id` with their waveforms, writes
 * its nodes and manifest; answers the nodes' boxes.
 */
export function storeAudioWorkflow(dirs, id) {
  const folder = process.env.MEDIA_BENCH_FILES ?? path.join(dirs.root, "made");
  fs.mkdirSync(folder, { recursive: true });
  const stored = audioFiles(folder).map((file) => storeMedia(dirs, id, "audio", file));
  for (const entry of stored) writeWaveform(entry, AUDIO_SECONDS);
  const nodes = stored.map((entry, at) => ({
    id: `audio-${at}`,
    type: "audio",
    position: gridCell(at),
    data: { ...DATA.audio(), label: `曲 ${at}`, audio: { md5: entry.md5, ext: entry.ext } },
  }));
  const canvas = path.join(dirs.dataFolder, "canvases", id, "canvas.json");
  fs.writeFileSync(canvas, JSON.stringify({ data: { nodes, edges: [] } }));
  writeManifests(dirs, id, { audio: stored });
  return nodes.map((node) => ({ ...node.position, width: 240, height: 160 }));
}
