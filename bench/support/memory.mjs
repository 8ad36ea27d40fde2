// The memory of the application's processes as the benchmarks read it from /proc: resident (VmRSS)
// and proportional (PSS) sizes, and where a process's memory sits by kind of mapping.
import fs from "node:fs";

export { appProcesses, mediaThreads, peakWhile, residentOf } from "../../tests/e2e/support/web_processes.mjs";

const KIB = 1024;
const MIB = KIB * KIB;

/** glibc's malloc gives each thread arena its own 64 MiB reservation, aligned to its size. */
const ARENA_BYTES = 64 * MIB;

/**
 * Where a process's resident memory sits, in MiB: the main heap (brk), malloc's thread arenas,
 * other anonymous mappings, files, shared memory and the rest (stacks and the kernel's pages).
 */
export function whereMemorySits(pid) {
  const kinds = { heap: 0, arenas: 0, anonymous: 0, files: 0, shared: 0, other: 0 };
  let largest = [];
  let text;
  try {
    text = fs.readFileSync(`/proc/${pid}/smaps`, "utf8");
  } catch {
    return null;
  }
  let current = null;
  const flush = () => {
    if (!current) return;
    kinds[current.kind] += current.rss / KIB;
    if (current.kind === "anonymous" || current.kind === "arenas") largest.push(current);
  };
  for (const line of text.split("\n")) {
    const head = line.match(/^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$/);
    if (head) {
      flush();
      const start = BigInt(`0x${head[1]}`);
      const name = head[4];
      current = { start, size: Number(BigInt(`0x${head[2]}`) - start), name, rss: 0, kind: kindOf(name, start) };
      continue;
    }
    const rss = line.match(/^Rss:\s+(\d+) kB/);
    if (rss && current) current.rss = Number(rss[1]);
  }
  flush();
  largest = largest.sort((a, b) => b.rss - a.rss).slice(0, 3).map((m) => ({ mib: m.rss / KIB, sizeMib: m.size / MIB, kind: m.kind }));
  return { ...kinds, largest };
}

function kindOf(name, start) {
  if (name === "[heap]") return "heap";
  if (name === "") return start % BigInt(ARENA_BYTES) === 0n ? "arenas" : "anonymous";
  if (name.startsWith("[anon")) return "anonymous";
  if (name.startsWith("/memfd:") || name.startsWith("/dev/shm") || name.startsWith("/SYSV") || name.startsWith("/dev/dri")) return "shared";
  if (name.startsWith("/")) return "files";
  return "other";
}

export const mib = (value) => (value === null || value === undefined || Number.isNaN(value) ? "-" : `${Math.round(value).toLocaleString("en")} MB`);
