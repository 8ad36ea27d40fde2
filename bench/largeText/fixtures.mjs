// The large-text benchmark's texts, written straight into a workflow's scripts folder as an import
// would leave them, with the workflow that shows each in one text node.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { AGENT_PANEL_HIDDEN } from "../../tests/e2e/support/app.mjs";

const CHUNK_BYTES = 4 * 1024 * 1024;
const WORDS = ["the", "quiet", "river", "carried", "letters", "from", "a", "village", "where", "nobody", "had", "written", "anything", "down", "雨夜", "车站"];

/** Sentence after sentence with no line feed: one paragraph, which the index cuts into blocks. */
function proseSentence(n) {
  const words = [];
  for (let w = 0; w < 12; w++) words.push(WORDS[(n * 7 + w * 3) % WORDS.length]);
  return `Sentence ${n}: ${words.join(" ")}. `;
}

/** Short lines, each a paragraph of its own: past a million blocks the index keeps totals only. */
const shortLine = (n) => `第 ${n} 行：她走过关门的店铺，停在车站前。\n\n`;

const CJK = "雨夜里她走过关门的店铺停在车站前看着最后一班车开走街道空无一人只剩路灯和她的影子";

/** Paragraphs of CJK alone (three bytes a unit in UTF-8), as a long Chinese script is typed. */
const cjkParagraph = (n) => `${CJK.slice(n % 8)}${CJK.slice(0, n % 8)}\n\n`;

export const TEXT_KINDS = { prose: proseSentence, lines: shortLine, cjk: cjkParagraph };

/** Writes about `bytes` bytes of the kind (whole pieces, ending with a line feed); answers its MD5 and size. */
function writeText(file, kind, bytes) {
  const piece = TEXT_KINDS[kind];
  const hash = crypto.createHash("md5");
  const fd = fs.openSync(file, "w", 0o600);
  let written = 0;
  let n = 0;
  try {
    while (written < bytes) {
      const parts = [];
      let size = 0;
      while (size < CHUNK_BYTES && written + size < bytes) {
        const text = piece(n++);
        parts.push(text);
        size += Buffer.byteLength(text);
      }
      if (written + size >= bytes) parts.push("\n");
      const chunk = Buffer.from(parts.join(""));
      fs.writeSync(fd, chunk);
      hash.update(chunk);
      written += chunk.length;
    }
    // On the disk before anything is measured: writing back a gigabyte later would stall every reader.
    fs.fsyncSync(fd);
  } finally {
    fs.closeSync(fd);
  }
  return { md5: hash.digest("hex"), size: written };
}

/**
 * A workflow whose one text node shows a stored text of `bytes` bytes of the kind; answers the
 * workflow's id and the text file's path and size.
 */
export function seedTextWorkflow(dataFolder, { id, name, kind, bytes }) {
  return seedWrittenWorkflow(dataFolder, { id, name }, (file) => writeText(file, kind, bytes));
}

/** The same for the stored text that `write(file)` writes, answering its MD5 and size. */
export function seedWrittenWorkflow(dataFolder, { id, name }, write) {
  const folder = path.join(dataFolder, "canvases", id);
  const scripts = path.join(folder, "scripts");
  fs.mkdirSync(scripts, { recursive: true, mode: 0o700 });
  const temporary = path.join(scripts, ".tmp-bench.txt");
  const { md5, size } = write(temporary);
  const file = path.join(scripts, `${md5}.txt`);
  fs.renameSync(temporary, file);
  const node = { id: "t", type: "text", position: { x: 0, y: 0 }, data: { label: name, kind: "script", script: { md5, ext: "txt" }, width: 640, height: 760 } };
  const manifest = [{ md5, ext: "txt", path: file, name: `${name}.txt`, size, refs: ["t"], createdAt: 1 }];
  fs.writeFileSync(path.join(folder, "canvas.json"), JSON.stringify({ data: { nodes: [node], edges: [] }, "script-manifest": manifest }));
  return { id, name, file, size };
}

/** An inline text node, for the Markdown figure; its text is set by the benchmark. */
export function seedInlineWorkflow(dataFolder, { id }) {
  const folder = path.join(dataFolder, "canvases", id);
  fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
  const node = { id: "m", type: "text", position: { x: 0, y: 0 }, data: { label: "Markdown", kind: "text", content: "", width: 640, height: 760 } };
  fs.writeFileSync(path.join(folder, "canvas.json"), JSON.stringify({ data: { nodes: [node], edges: [] } }));
}

/** The index of the workflows, the first opened by the main window at start. */
export function writeIndex(dataFolder, workflows) {
  const index = workflows.map(({ id, name }, i) => ({ id, name, createdAt: 1, updatedAt: 100 - i }));
  fs.writeFileSync(path.join(dataFolder, "parvel2-workflows.json"), JSON.stringify({ index }));
  startOn(dataFolder, workflows[0].id);
}

/**
 * The main window's next start shows the workflow `id`: it would otherwise reopen the one shown
 * last, and a text shown there would be loaded before anything is measured.
 */
export function startOn(dataFolder, id) {
  // The agent panel starts hidden: shown, its readiness prompts would cover the canvas's toolbar.
  const store = { "last-view": "canvas", "last-workflow": id, ...AGENT_PANEL_HIDDEN };
  fs.writeFileSync(path.join(dataFolder, "parvel2-store.json"), JSON.stringify(store));
}

/** A Markdown text of about `bytes` characters: headings, paragraphs, lists, code, a table, in turn. */
export function markdownOf(bytes, seed) {
  const parts = [];
  let size = 0;
  for (let n = 0; size < bytes; n++) {
    const section =
      `## 第 ${n} 场 (${seed})\n\n${proseSentence(n)}${proseSentence(n + 1)}**雨夜**，_街道_空无一人。\n\n` +
      `- 镜头 ${n}.1：远景\n- 镜头 ${n}.2：[参考](https://example.com/${n})\n\n` +
      (n % 4 === 0 ? "```js\nconst shot = " + n + ";\n```\n\n" : "") +
      (n % 8 === 0 ? `| 镜头 | 时长 |\n|---|---|\n| ${n} | 3 s |\n\n` : "");
    parts.push(section);
    size += section.length;
  }
  return parts.join("");
}
