// The application's web process as the benchmarks read it from /proc: which process it is, its CPU
// time and its memory.
import fs from "node:fs";

/** CPU time (user and system) a process has used so far, in ms (10 ms steps). */
export function cpuMs(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return (Number(fields[11]) + Number(fields[12])) * (1000 / 100);
}

/** Resident memory now (VmRSS) and at its peak so far (VmHWM), in MiB. */
export function residentMib(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
  const field = (name) => Number(status.match(new RegExp(`^${name}:\\s+(\\d+) kB`, "m"))?.[1] ?? NaN) / 1024;
  return { now: field("VmRSS"), peak: field("VmHWM") };
}

/** The web process drawing the application's pages (a child of the application). */
export function webProcessOf(appPid) {
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent === appPid && stat.includes("(WebKitWebProces")) return Number(entry);
    } catch {
      // gone meanwhile
    }
  }
  throw new Error("no web process");
}
