// A data folder holding many projects with covers, as the home view meets it after long use:
// current statistics (so no refresh runs), a cover picture of its own per project, some tags and
// pins, and the main window last left on the canvas of the first project (without the agent panel,
// whose install prompt would lie over the canvas's way home).
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { AGENT_PANEL_HIDDEN } from "../../tests/e2e/support/app.mjs";

const WORDS = ["海边", "城市", "夜景", "产品", "广告", "短片", "访谈", "教程"];
const TAGS = ["客户", "草稿", "宣传", "练习", "素材"];
const DAY_MS = 86_400_000;

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = crc & 1 ? (crc >>> 1) ^ 0xedb88320 : crc >>> 1;
  }
  return ~crc >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** A 320×180 RGB picture: a left-to-right blend between two colours picked by `seed`. */
function coverPng(seed) {
  const width = 320;
  const height = 180;
  const from = [(seed * 53) % 256, (seed * 97) % 256, (seed * 31) % 256];
  const to = [255 - from[0], from[2], from[1]];
  const row = Buffer.alloc(1 + width * 3);
  for (let x = 0; x < width; x++) {
    for (let c = 0; c < 3; c++) row[1 + x * 3 + c] = Math.round(from[c] + ((to[c] - from[c]) * x) / width);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", zlib.deflateSync(Buffer.concat(Array(height).fill(row)))),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

/** Writes `count` projects into the data folder; answers their ids, most recently updated first. */
export function seedProjects(dataFolder, count, now = Date.now()) {
  const index = [];
  for (let i = 0; i < count; i++) {
    const createdAt = now - 400 * DAY_MS + i * 3_600_000;
    const id = `wf-${createdAt}`;
    const folder = path.join(dataFolder, "canvases", id);
    fs.mkdirSync(path.join(folder, "images"), { recursive: true, mode: 0o700 });
    fs.writeFileSync(path.join(folder, "canvas.json"), JSON.stringify({ data: { nodes: [], edges: [] } }));
    const png = coverPng(i);
    const cover = path.join(folder, "images", "cover.png");
    fs.writeFileSync(cover, png);
    const updatedAt = now - ((i * 7919) % count) * 3_600_000;
    index.push({
      id,
      name: `${WORDS[i % WORDS.length]} ${i + 1}`,
      createdAt,
      updatedAt,
      ...(i % 3 === 0 && { description: `第 ${i + 1} 个项目的说明` }),
      ...(i % 4 === 0 && { tags: [TAGS[i % TAGS.length], TAGS[(i + 2) % TAGS.length]] }),
      ...(i < 3 && { pinned: true }),
      stats: { nodes: 12, edges: 9, images: 4, videos: 1, audios: 0, preview: [], cv: 1, at: updatedAt },
      cover: { path: cover, md5: crypto.createHash("md5").update(png).digest("hex"), ext: "png", name: "cover.png", kind: "image" },
    });
  }
  fs.writeFileSync(path.join(dataFolder, "parvel2-workflows.json"), JSON.stringify({ index }));
  fs.writeFileSync(path.join(dataFolder, "parvel2-store.json"), JSON.stringify({ "last-view": "canvas", "last-workflow": index[0].id, ...AGENT_PANEL_HIDDEN }));
  return index.map((entry) => entry.id);
}
