// Runs end-to-end test files side by side, each under its own `node --test` on an X display of
// its own (scripts/with-display.sh); every test already has its own folders and ports. Prints each
// file's report as it ends and one summary for the whole run, and exits non-zero on any failure.
// Usage: node run_files.mjs FILE... ; PARVEL_E2E_JOBS sets how many files run at once.
import { spawn } from "node:child_process";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const WITH_DISPLAY = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../scripts/with-display.sh");
const COUNTS = ["tests", "suites", "pass", "fail", "cancelled", "skipped", "todo"];
// A file's own plan and summary lines: the run prints one of each for all files instead.
const OWN_SUMMARY = new RegExp(`^(TAP version \\d+|1\\.\\.\\d+|# (${COUNTS.join("|")}|duration_ms) \\S+)$`);

/** Files at once: the cores, but at most 4, since every file runs a web engine and an X server. */
function jobCount() {
  const asked = Number.parseInt(process.env.PARVEL_E2E_JOBS ?? "", 10);
  return asked > 0 ? asked : Math.min(os.availableParallelism(), 4);
}

/** A file still running after this long has hung (a lost driver session keeps its process alive). */
const FILE_LIMIT_MS = 10 * 60 * 1000;
const running = new Set();

/** Ends a file's whole process group: its node, drivers, applications and X server. */
function endGroup(child) {
  try {
    process.kill(-child.pid, "SIGKILL");
  } catch {
    // already gone
  }
}

for (const signal of ["SIGINT", "SIGTERM"]) {
  process.once(signal, () => {
    for (const child of running) endGroup(child);
    process.exit(1);
  });
}

function runFile(file) {
  return new Promise((resolve) => {
    const started = performance.now();
    const child = spawn(WITH_DISPLAY, [process.execPath, "--test", "--test-reporter=tap", file], {
      stdio: ["ignore", "pipe", "pipe"],
      detached: true,
    });
    running.add(child);
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (output += chunk));
    const limit = setTimeout(() => {
      output += `\n# ${path.basename(file)} still running after ${FILE_LIMIT_MS / 60000} min: ended\n`;
      endGroup(child);
    }, FILE_LIMIT_MS);
    child.once("close", (code, signal) => {
      clearTimeout(limit);
      running.delete(child);
      resolve({ file, code: code ?? signal, output, seconds: (performance.now() - started) / 1000 });
    });
  });
}

function report(result, totals) {
  const counts = {};
  const kept = [];
  for (const line of result.output.split("\n")) {
    const own = OWN_SUMMARY.exec(line);
    if (!own) kept.push(line);
    else if (own[2] && own[2] !== "duration_ms") counts[own[2]] = Number(line.split(" ")[2]);
  }
  for (const name of COUNTS) totals[name] += counts[name] ?? 0;
  // A file that ended without failing a test (no display, a crash at load) still fails the run.
  const failed = result.code !== 0;
  if (failed && !counts.fail) totals.fail += 1;
  const name = path.basename(result.file);
  console.log(`# file ${name}: ${failed ? "FAILED" : "passed"} in ${result.seconds.toFixed(1)} s`);
  console.log(kept.join("\n").trimEnd());
  return failed;
}

async function main(files) {
  const jobs = Math.min(jobCount(), files.length);
  console.log("TAP version 13");
  console.log(`# ${files.length} files, ${jobs} at a time`);
  const totals = Object.fromEntries(COUNTS.map((name) => [name, 0]));
  const failedFiles = [];
  const started = performance.now();
  const queue = [...files];
  const worker = async () => {
    for (let file = queue.shift(); file; file = queue.shift()) {
      const result = await runFile(file);
      if (report(result, totals)) failedFiles.push(path.basename(file));
    }
  };
  await Promise.all(Array.from({ length: jobs }, worker));
  if (failedFiles.length) console.log(`# failed files: ${failedFiles.join(", ")} (screenshots in tests/e2e/artifacts)`);
  console.log(`1..${totals.tests}`);
  for (const name of COUNTS) console.log(`# ${name} ${totals[name]}`);
  console.log(`# duration_ms ${(performance.now() - started).toFixed(0)}`);
  return failedFiles.length === 0;
}

const files = process.argv.slice(2);
if (files.length === 0) {
  console.error("usage: node run_files.mjs FILE...");
  process.exit(2);
}
process.exitCode = (await main(files)) ? 0 : 1;
