// Stored media for canvas tests: files put into a workflow folder under their MD5 names, as the
// storing commands leave them, with the manifest entries that name them.
import crypto from "node:crypto";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

const FOLDERS = { image: "images", video: "videos", audio: "audio" };

/** Copies the file into the workflow's folder of the kind and answers its manifest entry. */
export function storeMedia(dirs, workflowId, kind, source, name = path.basename(source)) {
  const bytes = fs.readFileSync(source);
  const md5 = crypto.createHash("md5").update(bytes).digest("hex");
  const ext = path.extname(source).slice(1).toLowerCase();
  const folder = path.join(dirs.dataFolder, "canvases", workflowId, FOLDERS[kind]);
  fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
  const stored = path.join(folder, `${md5}.${ext}`);
  fs.writeFileSync(stored, bytes);
  return { md5, ext, path: stored, name, size: bytes.length, refs: [], createdAt: 1 };
}

/**
 * A small picture or clip made by ffmpeg in the folder. Its encoder runs on one thread: libvpx's
 * threads wait for each other by yielding in a loop, which on a busy machine burnt twenty times the
 * processor time and made a clip of seconds take minutes.
 */
export function makeMedia(folder, file, lavfiSource, extra = []) {
  const out = path.join(folder, file);
  execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", lavfiSource, ...extra, "-threads", "1", out]);
  return out;
}

/** Adds the manifests to a seeded workflow's canvas file. */
export function writeManifests(dirs, workflowId, manifests) {
  const file = path.join(dirs.dataFolder, "canvases", workflowId, "canvas.json");
  const content = fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, "utf8")) : {};
  for (const [kind, entries] of Object.entries(manifests)) content[`${kind}-manifest`] = entries;
  fs.writeFileSync(file, JSON.stringify(content));
}

/** The workflow's canvas file as last written, or null while it cannot be read. */
export function readCanvasFile(dirs, workflowId) {
  try {
    return JSON.parse(fs.readFileSync(path.join(dirs.dataFolder, "canvases", workflowId, "canvas.json"), "utf8"));
  } catch {
    return null;
  }
}
