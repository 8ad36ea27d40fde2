// Workflows whose text nodes stand for files stored in their scripts folder.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { seedWorkflows } from "./canvasView.mjs";

export const STORED_TEXT_WORKFLOW = "wf-1700000000000";

export const md5Of = (bytes) => crypto.createHash("md5").update(bytes).digest("hex");

export const scriptsFolder = (dirs) => path.join(dirs.dataFolder, "canvases", STORED_TEXT_WORKFLOW, "scripts");

/**
 * A workflow whose text node "f1" stands for a stored file beside `others`. `write(file)` writes the
 * file and answers the MD5 of what it wrote; the file is then named by it.
 */
export function seedWithStoredFile(dirs, write, { others = [], height = 169 } = {}) {
  const scripts = scriptsFolder(dirs);
  fs.mkdirSync(scripts, { recursive: true });
  const written = path.join(scripts, "writing.txt");
  const md5 = write(written);
  const file = path.join(scripts, `${md5}.txt`);
  fs.renameSync(written, file);
  seedWorkflows(dirs, [
    {
      id: STORED_TEXT_WORKFLOW,
      name: "甲",
      nodes: [{ id: "f1", type: "text", position: { x: 0, y: 0 }, data: { label: "稿", kind: "script", script: { md5, ext: "txt" }, width: 437, height } }, ...others],
    },
  ]);
  const canvasFile = path.join(dirs.dataFolder, "canvases", STORED_TEXT_WORKFLOW, "canvas.json");
  const canvas = JSON.parse(fs.readFileSync(canvasFile, "utf8"));
  canvas["script-manifest"] = [{ md5, ext: "txt", path: file, name: "稿.txt", size: fs.statSync(file).size, refs: ["f1"], createdAt: 1 }];
  fs.writeFileSync(canvasFile, JSON.stringify(canvas));
  return md5;
}

/** The same for a file holding `content` (a text, written as UTF-8, or bytes). */
export function seedWithStoredText(dirs, content, options) {
  return seedWithStoredFile(
    dirs,
    (file) => {
      fs.writeFileSync(file, content);
      return md5Of(content);
    },
    options,
  );
}
