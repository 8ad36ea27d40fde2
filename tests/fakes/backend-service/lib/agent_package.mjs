// The agent service's package as the backend publishes it: a zip holding the given executable at
// agent/bin/parvel-agent and a padding file that takes it past the installer's 1 MiB minimum, and
// the manifest that describes it.
import crypto from "node:crypto";
import fs from "node:fs";

const PAD_BYTES = 1024 * 1024 + 4096;
const EXECUTABLE_ENTRY = "agent/bin/parvel-agent";

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = CRC_TABLE[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

/** A zip of stored (uncompressed) entries [{name, data, mode}]. */
export function storedZip(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const { name, data, mode } of entries) {
    const nameBytes = Buffer.from(name, "utf8");
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(data.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE((3 << 8) | 20, 4); // made on Unix, so the mode below counts
    central.writeUInt16LE(20, 6);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(data.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(nameBytes.length, 28);
    central.writeUInt32LE(((0o100000 | mode) << 16) >>> 0, 38);
    central.writeUInt32LE(offset, 42);
    locals.push(local, nameBytes, data);
    centrals.push(central, nameBytes);
    offset += local.length + nameBytes.length + data.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

/** The package of `executable` as `version`: {version, zip, sha256}. */
export function agentPackage(version, executable) {
  const zip = storedZip([
    { name: EXECUTABLE_ENTRY, data: fs.readFileSync(executable), mode: 0o755 },
    { name: "agent/pad.bin", data: Buffer.alloc(PAD_BYTES, "p"), mode: 0o644 },
  ]);
  return { version, zip, sha256: crypto.createHash("sha256").update(zip).digest("hex") };
}

export const packagePath = (version) => `/downloads/agent-${encodeURIComponent(version)}.zip`;

export function manifestOf(pkg, base) {
  return { version: pkg.version, url: `${base}${packagePath(pkg.version)}`, sha256: pkg.sha256, size: pkg.zip.length };
}
