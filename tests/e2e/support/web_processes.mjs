// The application's helper processes as /proc shows them: its web processes and network process,
// their resident memory, and the media pipelines a web process runs.
import fs from "node:fs";

/** The application's children, oldest first, with their short names (WebKit's helpers name themselves). */
function childrenOf(appPid) {
  const children = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent === appPid) children.push({ pid: Number(entry), name });
    } catch {
      // gone meanwhile
    }
  }
  return children.sort((a, b) => a.pid - b.pid);
}

/**
 * The application and its helpers: `webs` its web processes, the main window's first; `network`
 * its network process (null when not started).
 */
export function appProcesses(appPid) {
  const children = childrenOf(appPid);
  const webs = children.filter((child) => child.name.startsWith("WebKitWebProces")).map((child) => child.pid);
  const network = children.find((child) => child.name.startsWith("WebKitNetworkPr"))?.pid ?? null;
  return { app: appPid, webs, network };
}

/**
 * The streaming threads of the media pipelines a process runs: the media framework names each
 * after its element and pad ("qtdemux0:sink", "multiqueue0:src"), and a pipeline holds them from
 * the moment it has loaded something until it is torn down.
 */
export function mediaThreads(pid) {
  let count = 0;
  try {
    for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
      try {
        if (/:s/.test(fs.readFileSync(`/proc/${pid}/task/${task}/comm`, "utf8"))) count++;
      } catch {
        // ended meanwhile
      }
    }
  } catch {
    return 0;
  }
  return count;
}

const KIB = 1024;

/**
 * VmRSS, PSS and the highest VmRSS yet (`peak`, VmHWM) of a process in MiB (2^20 bytes, as /proc
 * counts them); null when it is gone.
 */
export function residentOf(pid) {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
    const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    const field = (text, name) => Number(text.match(new RegExp(`^${name}:\\s+(\\d+) kB`, "m"))?.[1] ?? NaN) / KIB;
    return { rss: field(status, "VmRSS"), pss: field(rollup, "Pss"), peak: field(status, "VmHWM") };
  } catch {
    return null;
  }
}

/** Follows the largest VmRSS a process reaches while `body` runs, read every `everyMs`. */
export async function peakWhile(pid, body, everyMs = 100) {
  let peak = residentOf(pid)?.rss ?? 0;
  const timer = setInterval(() => {
    peak = Math.max(peak, residentOf(pid)?.rss ?? 0);
  }, everyMs);
  try {
    const result = await body();
    peak = Math.max(peak, residentOf(pid)?.rss ?? 0);
    return { result, peak };
  } finally {
    clearInterval(timer);
  }
}
