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

/**
 * The same for a file written from `pieces` (texts, written as UTF-8, or bytes), one after another:
 * for a text of megabytes, never held whole.
 */
export function seedWithStoredPieces(dirs, pieces, options) {
  return seedWithStoredFile(dirs, (file) => writePieces(file, pieces).md5, options);
}

/**
 * Stored texts whose HTML runs on for megabytes, paragraph after paragraph: a tag never closed, a
 * long collapsed details, a long comment; each with what its opening shows, the last line, and any
 * text it hides.
 */
export const LONG_HTML_RUNS = [
  { name: "2.2 MB of paragraphs under a div never closed", head: '<div align="center">\n\n', word: "居中的", megabytes: 2.2, tail: "全文最后一行：终。\n", opening: "居中的第 0 段", last: "全文最后一行：终。" },
  { name: "a collapsed details of 5 MB", head: "# 第一场\n\n<details><summary>幕后</summary>\n\n", word: "收起的", megabytes: 5, tail: "</details>\n\n收起之后的一行。\n", opening: "幕后", last: "收起之后的一行。" },
  { name: "a comment of 5 MB", head: "# 第一场\n\n<!--\n\n", word: "草稿", megabytes: 5, tail: "-->\n\n注释之后的一行。\n", opening: "第一场", last: "注释之后的一行。", hidden: "草稿" },
];

/** The text of one of `LONG_HTML_RUNS`, about a megabyte at a time. */
export function* longRunPieces({ head, word, megabytes, tail }) {
  yield head;
  let chunk = [];
  let size = 0;
  for (let n = 0, written = 0; written < megabytes * 1e6; n++) {
    const paragraph = `${word}第 ${n} 段：雨夜，街道空无一人，远处传来火车的汽笛声。\n\n`;
    chunk.push(paragraph);
    size += Buffer.byteLength(paragraph);
    if (size >= 1e6) {
      yield chunk.join("");
      written += size;
      chunk = [];
      size = 0;
    }
  }
  yield chunk.join("");
  yield tail;
}

/** Writes `pieces` (texts, written as UTF-8, or bytes) one after another into `file`; answers their MD5 and size. */
export function writePieces(file, pieces) {
  const hash = crypto.createHash("md5");
  const fd = fs.openSync(file, "w");
  let size = 0;
  try {
    for (const piece of pieces) {
      const bytes = Buffer.from(piece);
      fs.writeSync(fd, bytes);
      hash.update(bytes);
      size += bytes.length;
    }
  } finally {
    fs.closeSync(fd);
  }
  return { md5: hash.digest("hex"), size };
}
