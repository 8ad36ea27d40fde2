// Large texts in the real application under Xvfb (software drawing), through WebKitWebDriver:
//  - a stored 1 GiB text opened in a text node: the click to the block-index call's answer, then from it
//    to the end of the first frame showing text (target under 1 s);
//  - scroll-bar jumps to 10 %, 50 %, 90 % and the end: from the move to the end of the first frame
//    showing text there (target within 100 ms);
//  - the web process's resident memory from before the opening to after the jumps (target: grows
//    by under 100 MB);
// for a long single paragraph (block form) and for short lines past a million blocks (summary
// form), each with the file's page cache cold (dropped for that file) and warm, each in a fresh
// application with an empty cache folder (so the GL driver compiles its drawing code anew, as on a
// first run), beside a 1 MiB text opened the same way in the same run. Then an inline text node
// given 1 MB of Markdown (target under 200 ms) beside 1 KB. Each opening prints the page's stages
// (the click to the canvas, the node's list, the block-index call, the first text). "baseline"
// opens the 1 MiB text alone a few times, for those stages without writing the large fixtures.
// "html" opens stored texts whose HTML runs on for megabytes (a div never closed over 2.2 MB, a
// collapsed details of 5 MB, a comment of 3.5 MB), each printing its first text and the longest
// frame of its opening and of its jumps (target under 100 ms) beside the baseline's.
// Usage: node bench/largeText/main.mjs [prose|lines|inline|html|baseline|cold|warm ...] (prose,
// lines, inline and html with both caches without names)
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { eventually, launch, scratch } from "../../tests/e2e/support/app.mjs";
import { goHome } from "../../tests/e2e/support/canvasView.mjs";
import { callStages, median, ms, removeFolder } from "../shell/support.mjs";
import { residentMib, webProcessOf } from "../support/processes.mjs";
import { LONG_HTML_RUNS, longRunPieces, writePieces } from "../../tests/e2e/support/storedTexts.mjs";
import { markdownOf, seedInlineWorkflow, seedTextWorkflow, seedWrittenWorkflow, startOn, writeIndex } from "./fixtures.mjs";
import { ASSET_FETCH, JUMP, SET_INLINE, TAKE_FRAMES, WATCH_FRAMES, WATCH_OPEN } from "./page.mjs";

const MIB = 1024 * 1024;
const TARGETS = { firstScreen: 1000, jump: 100, growthMb: 100, inline: 200, frame: 100 };
const JUMPS = [0.1, 0.5, 0.9, 1];
const LIST = '.react-flow__node[data-id="t"] .large-text';
const WAIT_MS = 60000;
const START_LIMIT_MS = 180000;
const INLINE_ROUNDS = 3;

const START = { id: "wf-1700000000100", name: "起点" };
const INLINE = { id: "wf-1700000000104", name: "Markdown" };
const BASELINE = { id: "wf-1700000000101", name: "1 MiB prose", kind: "prose", bytes: MIB };
/** Stored texts whose HTML runs on for megabytes. */
const HTML_RUNS = LONG_HTML_RUNS.map((run, at) => ({ id: `wf-17000000002${at}0`, name: run.name, run }));
const LARGE = {
  prose: { id: "wf-1700000000102", name: "1 GiB prose, one paragraph (block form)", kind: "prose", bytes: 1024 * MIB },
  lines: { id: "wf-1700000000103", name: "1 GiB short lines (summary form)", kind: "lines", bytes: 1024 * MIB },
};

/** What the text node shows in place of its list, and where the canvas is. */
const NODE_STATE = `
  const node = document.querySelector('.react-flow__node[data-id="t"]');
  const viewport = document.querySelector(".react-flow__viewport");
  return JSON.stringify({
    node: node ? node.querySelector(".text-node__content")?.innerHTML.slice(0, 200) ?? null : "not drawn",
    viewport: viewport ? getComputedStyle(viewport).transform : null,
    view: document.querySelector('[data-page="app"]')?.dataset.view ?? null,
  });
`;

const run = (command, args) => spawnSync(command, args, { encoding: "utf8" });
/** Drops the file's pages from the page cache (only this file's). */
const dropFromCache = (file) => run("dd", [`if=${file}`, "iflag=nocache", "count=0", "status=none"]);
const readThrough = (file) => run("dd", [`if=${file}`, "of=/dev/null", "bs=4M", "status=none"]);
const cachedMib = (file) => Number(run("fincore", ["--bytes", "--noheadings", "--output", "RES", file]).stdout.trim()) / MIB;

const freeGib = (folder) => {
  const { bavail, bsize } = fs.statfsSync(folder);
  return (bavail * bsize) / 1024 ** 3;
};
const load = () => os.loadavg().map((l) => l.toFixed(1)).join(" ");

/** The canvas of the workflow ready; a loaded machine may take long to start the application. */
/** The canvas of the workflow (of any, without one: the main window reopens the one last shown) ready. */
async function canvasShown(driver, id = null) {
  const state = () =>
    driver.executeScript(
      `const view = document.querySelector(".canvas-view");
       return { workflow: view?.dataset.canvasWorkflow ?? null, ready: view?.dataset.ready === "true", splash: !!document.getElementById("splash") };`,
    );
  try {
    await eventually(async () => {
      const { workflow, ready, splash } = await state();
      return (id === null || workflow === id) && ready && !splash;
    }, `the canvas of ${id ?? "the last workflow"}`, START_LIMIT_MS);
  } catch (error) {
    throw new Error(`${error.message}; the page shows ${JSON.stringify(await state())}`);
  }
}

async function showHome(driver) {
  await goHome(driver);
  await eventually(() => driver.executeScript("return document.querySelector('[data-page=\"app\"]')?.dataset.view === 'home'"), "the home view", 30000);
}

async function openCard(driver, id) {
  const card = { css: `[data-section="main"] [data-project="${id}"]` };
  await eventually(async () => (await driver.findElements(card)).length > 0, `the card of ${id}`, 30000);
  await driver.findElement(card).click();
}

/**
 * A cache folder of its own for each application: the GL driver keeps the code it compiles for
 * drawing there, and an application finding an earlier one's would not be a first run.
 */
function freshCache(dirs) {
  return { ...dirs, cache: fs.mkdtempSync(path.join(dirs.root, "cache-")) };
}

/**
 * Runs `body` with a fresh application, with an empty cache folder, showing the home view; the
 * application starts on the empty workflow, not on the text an earlier one showed last.
 */
async function atHome(dirs, body) {
  startOn(dirs.dataFolder, START.id);
  // The shell's stage lines say where the block-index call's time goes.
  const app = await launch(freshCache(dirs), { PARVEL_REPORT_CALL_STAGES: "1" });
  try {
    await app.driver.manage().setTimeouts({ script: 2 * WAIT_MS });
    await canvasShown(app.driver);
    await showHome(app.driver);
    return await body(app);
  } catch (error) {
    // A page that went away (its web process ended) says why only in the application's output.
    const output = `${app.output()}${app.log()}`.trim().split("\n").slice(-12).join("\n");
    throw new Error(`${error.message}\nlast lines of the application's output:\n${output}`, { cause: error });
  } finally {
    await app.stop();
  }
}

/** One opening of a stored text in a fresh application, with the file's pages as `cache` says. */
function openText(dirs, text, cache) {
  return atHome(dirs, async (app) => {
    const { driver } = app;
    const web = webProcessOf(app.pid());
    if (cache === "cold") dropFromCache(text.file);
    else readThrough(text.file);
    const cached = cachedMib(text.file);
    await driver.executeScript(WATCH_OPEN, LIST, text.id, WAIT_MS);
    await driver.executeScript(WATCH_FRAMES);
    const before = residentMib(web);
    await openCard(driver, text.id);
    const open = JSON.parse(await driver.executeAsyncScript("window.__benchOpen.then(arguments[arguments.length - 1]);"));
    const frames = { open: await driver.executeScript(TAKE_FRAMES) };
    const jumps = [];
    for (const fraction of JUMPS) {
      // Just after the opening the node's list was seen missing for a moment: a jump needs it there.
      await eventually(() => driver.executeScript("return document.querySelector(arguments[0]) !== null", LIST), "the text's list", WAIT_MS).catch(
        async (error) => {
          throw new Error(`${error.message} before the jump to ${fraction}; the node shows ${await driver.executeScript(NODE_STATE)}`);
        },
      );
      if (cache === "cold") dropFromCache(text.file);
      jumps.push({ fraction, ...JSON.parse(await driver.executeAsyncScript(JUMP, LIST, fraction, WAIT_MS)) });
    }
    frames.jumps = await driver.executeScript(TAKE_FRAMES);
    // The answer's transfer beside an asset fetch of as many bytes, in the same application.
    const asset = open.call?.bytes > 0
      ? JSON.parse(await driver.executeAsyncScript(ASSET_FETCH, `asset://localhost/${encodeURIComponent(text.file)}`, open.call.bytes))
      : null;
    await driver.sleep(500);
    const log = `${app.output()}${app.log()}`;
    // An opening may make more than one call (the count is printed); the longest built the index.
    const calls = callStages(log, "text_block_index");
    const stages = calls.reduce((longest, call) => (longest === null || call.run > longest.run ? call : longest), null);
    return { text, cache, cached, open, frames, jumps, stages, calls: calls.length, asset, memory: { before, after: residentMib(web) } };
  });
}

const orMissing = (value, format = ms) => (value === null || value === undefined || Number.isNaN(value) ? "not seen" : format(value));
const verdict = (value, target) => (value === null ? "MISSED (not seen)" : value < target ? "met" : "MISSED");

function printOpening(result, baseline) {
  const { text, cache, cached, open } = result;
  const figures = (r) => {
    const call = r.open.call;
    return {
      index: call ? call.answer - call.start : null,
      afterAnswer: call && r.open.end !== null ? r.open.end - call.answer : null,
      fromClick: r.open.end !== null ? r.open.end - r.open.click : null,
    };
  };
  const mine = figures(result);
  const base = figures(baseline);
  console.log(`${text.name}, page cache ${cache} (${Number.isFinite(cached) ? cached.toFixed(0) : "?"} MiB of ${(text.size / MIB).toFixed(0)} MiB cached at the click):`);
  console.log(
    `  block-index call, the click to its answer: ${orMissing(mine.index)}` +
      (mine.index ? ` (${((text.size / 1e6) / (mine.index / 1000)).toFixed(0)} MB/s)` : "") +
      `; baseline ${orMissing(base.index)}`,
  );
  console.log(
    `  first screen, the answer to the end of the first frame with text in view: ${orMissing(mine.afterAnswer)} (${open.seen?.withText ?? 0}/${open.seen?.blocks ?? 0} blocks in view with text); baseline ${orMissing(base.afterAnswer)}; target under ${TARGETS.firstScreen} ms: ${verdict(mine.afterAnswer, TARGETS.firstScreen)}`,
  );
  console.log(`  (from the card's click event: ${orMissing(mine.fromClick)}; baseline ${orMissing(base.fromClick)})`);
  printStages(result, baseline, mine.index);
  console.log(`  the page's stages of the opening, ms after the click:`);
  console.log(`    ${pageStages(result.open)}`);
  console.log(`    baseline: ${pageStages(baseline.open)}`);
}

/**
 * The page's moments of one opening in the order seen, then its bridge calls (each command's first:
 * sent-answered), all in ms after the click.
 */
function pageStages(open) {
  if (!open.stages) return "not seen";
  const at = (time) => (time === null ? "?" : (time - open.click).toFixed(0));
  const moments = Object.entries(open.stages.seen)
    .filter(([name]) => name !== "click")
    .sort(([, a], [, b]) => a - b)
    .map(([name, time]) => `${name} ${at(time)}`);
  if (open.end !== null) moments.push(`first text drawn ${at(open.end)}`);
  const calls = open.stages.calls.map(({ command, sent, answered }) => `${command} ${at(sent)}-${at(answered)}`);
  return `${moments.join(", ")}\n      calls: ${calls.join(", ") || "none"}`;
}

/**
 * Where the block-index call's time goes: in the shell, the call read from the message, decoded
 * on a worker, run (the file read and the index built), its answer handed back on the main thread;
 * the rest of the click-to-answer time is the page's (the canvas opened, the call made, the answer
 * collected under its ticket and read whole).
 */
function printStages(result, baseline, index) {
  const line = (stages, total, calls) => {
    if (!stages) return "not printed";
    const shell = stages.read + stages.decode + stages.run + stages.back;
    return `${calls} call(s), the longest: read ${ms(stages.read)}, decode ${ms(stages.decode)}, run ${ms(stages.run)}, back ${ms(stages.back)}; the rest of the click to the answer ${total === null ? "?" : ms(total - shell)}`;
  };
  const base = baseline.open.call ? baseline.open.call.answer - baseline.open.call.start : null;
  console.log(`  block-index call in the shell: ${line(result.stages, index, result.calls)}`);
  console.log(`    baseline: ${line(baseline.stages, base, baseline.calls)}`);
  // The answer's body: from its head at the page to the last byte read.
  const body = (call) => (call?.head === undefined ? "not seen" : `${ms(call.answer - call.head)} for ${(call.bytes / 1e6).toFixed(2)} MB`);
  console.log(`  the answer's body at the page, its head to its last byte: ${body(result.open.call)}; baseline ${body(baseline.open.call)}`);
  const asset = (r) => (r.asset === null ? "no bytes to compare" : r.asset.error ?? `${ms(r.asset.ms)} for ${(r.asset.bytes / 1e6).toFixed(2)} MB`);
  console.log(`    an asset fetch of as many bytes (a byte range of the stored text), its head to its last byte: ${asset(result)}; baseline ${asset(baseline)}`);
}

function printJumps(result, baseline) {
  console.log("  scroll-bar jumps, the move to the end of the first frame with new text in view:");
  for (const [at, jump] of result.jumps.entries()) {
    const base = baseline.jumps[at];
    if (jump.allInView) {
      console.log(`    to ${jump.fraction >= 1 ? "the end" : `${jump.fraction * 100} %`}: nothing to jump through, all of the text in view (${jump.seen?.withText ?? 0}/${jump.seen?.blocks ?? 0} blocks with text); baseline ${orMissing(base.ms)}`);
      continue;
    }
    console.log(
      `    to ${jump.fraction >= 1 ? "the end" : `${jump.fraction * 100} %`}: ${orMissing(jump.ms)} (block ${jump.seen?.first ?? "?"}, ${jump.seen?.withText ?? 0}/${jump.seen?.blocks ?? 0} in view with text); baseline ${orMissing(base.ms)}; target within ${TARGETS.jump} ms: ${verdict(jump.ms, TARGETS.jump + 0.5)}`,
    );
  }
}

function printMemory(result, baseline) {
  const growth = (r) => r.memory.after.now - r.memory.before.now;
  const peak = (r) => r.memory.after.peak - r.memory.before.now;
  const mb = (mib) => `${(mib * 1.048576).toFixed(1)} MB`;
  console.log(
    `  web process resident memory, before the click to after the jumps: +${mb(growth(result))} (peak +${mb(peak(result))}); baseline +${mb(growth(baseline))} (peak +${mb(peak(baseline))}); target under ${TARGETS.growthMb} MB: ${verdict(growth(result) * 1.048576, TARGETS.growthMb)}`,
  );
}

async function measureStored(dirs, texts, kinds, caches) {
  console.log("-- stored texts in a text node (640 x 760 at the opened zoom), each opening in a fresh application");
  console.log("   block-index call: the card's click to the call's answer read whole by the page");
  for (const cache of caches) {
    for (const kind of kinds) {
      // The baseline first, then the large text, so that both meet the machine alike.
      const baseline = await openText(dirs, texts.baseline, cache);
      const result = await openText(dirs, texts[kind], cache);
      printOpening(result, baseline);
      printJumps(result, baseline);
      printMemory(result, baseline);
    }
  }
}

/** The first text and the longest frame of each HTML text's opening and jumps, beside the baseline's. */
async function measureHtml(dirs, texts) {
  console.log("-- stored texts with HTML running on for megabytes, in a text node, page cache warm, each opening in a fresh application");
  const ratio = (mine, base) => (mine > 0 && base > 0 ? ` (${(mine / base).toFixed(1)}x)` : "");
  for (const text of texts) {
    const baseline = await openText(dirs, texts.baseline, "warm");
    const result = await openText(dirs, text, "warm");
    const firstText = (r) => (r.open.end === null ? null : r.open.end - r.open.click);
    console.log(`${text.name}:`);
    console.log(`  first text, the card's click to the end of the first frame with text in view: ${orMissing(firstText(result))}; baseline ${orMissing(firstText(baseline))}${ratio(firstText(result), firstText(baseline))}; target under ${TARGETS.firstScreen} ms: ${verdict(firstText(result), TARGETS.firstScreen)}`);
    for (const [stretch, what] of [["open", "the opening"], ["jumps", "the jumps"]]) {
      const [mine, base] = [result.frames[stretch], baseline.frames[stretch]];
      console.log(`  longest frame through ${what}: ${orMissing(mine)}; baseline ${orMissing(base)}${ratio(mine, base)}; target under ${TARGETS.frame} ms: ${verdict(mine, TARGETS.frame)}`);
    }
    printJumps(result, baseline);
  }
}

const BASELINE_ROUNDS = 3;

/** The baseline alone, opened a few times: where the page's part of a small text's opening goes. */
async function measureBaseline(dirs, text, caches) {
  console.log(`-- ${text.name} alone, ${BASELINE_ROUNDS} openings per cache, each in a fresh application`);
  for (const cache of caches) {
    for (let round = 0; round < BASELINE_ROUNDS; round++) {
      const result = await openText(dirs, text, cache);
      const { open } = result;
      const answer = open.call ? open.call.answer - open.click : null;
      const run = result.stages ? ` (its run in the shell ${ms(result.stages.run)})` : "";
      const ready = open.stages?.seen["view ready"];
      console.log(
        `page cache ${cache}, opening ${round + 1}: the click to the block index's answer ${orMissing(answer)}${run}, to the first screen ${orMissing(open.end === null ? null : open.end - open.click)}; the view ready (its loading cover gone) ${orMissing(ready === undefined ? null : ready - open.click)}`,
      );
      console.log(`  ${pageStages(open)}`);
    }
  }
}

async function measureInline(dirs) {
  console.log(`-- inline Markdown: the node's text set in the canvas store (as an editor's commit) to the end of the first`);
  console.log(`   frame whose blocks in view show it (rendering, sanitising, block metrics, first screen); ${INLINE_ROUNDS} rounds, new text each`);
  await atHome(dirs, async ({ driver }) => {
    await openCard(driver, INLINE.id);
    await canvasShown(driver, INLINE.id);
    const sizes = [1000, 1_000_000];
    const times = new Map(sizes.map((size) => [size, []]));
    for (let round = 0; round < INLINE_ROUNDS; round++) {
      for (const size of sizes) {
        const mark = `r${round}s${size}`;
        const result = JSON.parse(await driver.executeAsyncScript(SET_INLINE, "m", markdownOf(size, mark), mark, WAIT_MS));
        times.get(size).push(result.ms);
      }
    }
    const [small, large] = sizes.map((size) => times.get(size));
    const list = (values) => values.map((v) => orMissing(v)).join(", ");
    console.log(`1 KB baseline: median ${orMissing(median(small))} (${list(small)})`);
    console.log(`1 MB: median ${orMissing(median(large))} (${list(large)}); ${(median(large) / median(small)).toFixed(1)}x the baseline; target under ${TARGETS.inline} ms: ${verdict(median(large), TARGETS.inline)}`);
  });
}

const PARTS = ["prose", "lines", "inline", "html", "baseline"];
const CACHES = ["cold", "warm"];
const names = process.argv.slice(2);
const parts = names.filter((name) => !CACHES.includes(name));
const wanted = parts.length ? parts : PARTS.filter((part) => part !== "baseline");
const caches = CACHES.filter((cache) => names.includes(cache)).length ? CACHES.filter((cache) => names.includes(cache)) : CACHES;
const unknown = wanted.filter((name) => !PARTS.includes(name));
if (unknown.length) {
  console.error(`unknown part ${unknown.join(", ")}; known: ${[...PARTS, ...CACHES].join(", ")}`);
  process.exit(2);
}
const kinds = wanted.filter((name) => name in LARGE);
const needGib = kinds.length * 1.05 + 1;
const dirs = scratch();
try {
  if (freeGib(dirs.root) < needGib) throw new Error(`needs ${needGib.toFixed(1)} GiB free in ${os.tmpdir()}, has ${freeGib(dirs.root).toFixed(1)}`);
  console.log(`machine: ${os.availableParallelism()} cores, load average ${load()} at the start`);
  const made = Date.now();
  const texts = { baseline: seedTextWorkflow(dirs.dataFolder, BASELINE) };
  for (const kind of kinds) texts[kind] = seedTextWorkflow(dirs.dataFolder, LARGE[kind]);
  const htmlTexts = wanted.includes("html")
    ? HTML_RUNS.map((text) => ({ ...text, ...seedWrittenWorkflow(dirs.dataFolder, text, (file) => writePieces(file, longRunPieces(text.run))) }))
    : [];
  htmlTexts.baseline = texts.baseline;
  seedInlineWorkflow(dirs.dataFolder, INLINE);
  fs.mkdirSync(`${dirs.dataFolder}/canvases/${START.id}`, { recursive: true });
  fs.writeFileSync(`${dirs.dataFolder}/canvases/${START.id}/canvas.json`, JSON.stringify({ data: { nodes: [], edges: [] } }));
  writeIndex(dirs.dataFolder, [START, BASELINE, ...kinds.map((kind) => LARGE[kind]), ...htmlTexts, INLINE]);
  console.log(`fixtures written in ${((Date.now() - made) / 1000).toFixed(1)} s to ${dirs.root}`);
  if (kinds.length) await measureStored(dirs, texts, kinds, caches);
  if (htmlTexts.length) await measureHtml(dirs, htmlTexts);
  if (wanted.includes("baseline")) await measureBaseline(dirs, texts.baseline, caches);
  if (wanted.includes("inline")) await measureInline(dirs);
  console.log(`load average ${load()} at the end`);
} catch (error) {
  console.error(error.stack ?? error);
  process.exitCode = 1;
} finally {
  removeFolder(dirs.root);
}
