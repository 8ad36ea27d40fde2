// The application's helper processes as /proc shows them: its web processes and network process,
// and the media pipelines a web process runs.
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

/** A process's resident memory now (`rss`) and the highest it has been (`peak`), in MiB; null when it is gone. */
export function residentMiB(pid) {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(status)?.[1] ?? NaN) / 1024;
    return { rss: field("VmRSS"), peak: field("VmHWM") };
  } catch {
    return null;
  }
}
