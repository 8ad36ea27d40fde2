// Real result files made with ffmpeg (a PNG, a one-second video, a one-second sound), each
// distinct so that results of one task never share a checksum, served from one folder.
import { execFile } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const EXTENSION = { image: "png", video: "mp4", audio: "mp3" };
const CONTENT_TYPE = { png: "image/png", mp4: "video/mp4", mp3: "audio/mpeg" };
const FILE_NAME = /^[a-z0-9-]+\.(png|mp4|mp3)$/;

function ffmpegArgs(kind, variant, out) {
  const colour = ((variant * 2654435761) >>> 8).toString(16).padStart(6, "0").slice(-6);
  const tone = `sine=frequency=${220 + (variant % 40) * 20}:duration=1`;
  const common = ["-y", "-nostdin", "-loglevel", "error"];
  if (kind === "image") return [...common, "-f", "lavfi", "-i", `color=c=0x${colour}:s=64x64`, "-frames:v", "1", out];
  if (kind === "video")
    return [...common, "-f", "lavfi", "-i", `color=c=0x${colour}:s=160x120:r=25:d=1`, "-f", "lavfi", "-i", tone,
      "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "-movflags", "+faststart", out];
  return [...common, "-f", "lavfi", "-i", tone, "-c:a", "libmp3lame", "-b:a", "64k", out];
}

export class ResultFiles {
  constructor() {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), "parvel-backend-results-"));
    this.made = new Set();
    this.count = 0;
    /** The ffmpeg runs still writing into the folder, each with the promise of its end. */
    this.running = new Map();
  }

  /** Makes one file of the kind and answers its name. */
  make(kind, stem) {
    const variant = ++this.count;
    const name = `${stem}-${variant}.${EXTENSION[kind]}`;
    return new Promise((resolve, reject) => {
      let ended;
      const child = execFile("ffmpeg", ffmpegArgs(kind, variant, path.join(this.dir, name)), { timeout: 30000 }, (error, _out, stderr) => {
        this.running.delete(child);
        ended();
        if (error) return reject(new Error(`ffmpeg could not make the ${kind} result: ${stderr || error.message}`));
        this.made.add(name);
        resolve(name);
      });
      this.running.set(child, new Promise((resolve) => (ended = resolve)));
    });
  }

  /** The file and its type for a name this folder made; nothing for any other name. */
  lookup(name) {
    if (!FILE_NAME.test(name) || !this.made.has(name)) return null;
    return { file: path.join(this.dir, name), type: CONTENT_TYPE[path.extname(name).slice(1)] };
  }

  /** Stops the runs still writing (a file made during the removal would leave the folder behind), then removes it. */
  async remove() {
    for (const child of this.running.keys()) child.kill();
    await Promise.all(this.running.values());
    fs.rmSync(this.dir, { recursive: true, force: true });
  }
}
