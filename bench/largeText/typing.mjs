// Typing into a stored text open in a text node's editor, in the real application under Xvfb: a text
// near the editing limit (2 million UTF-16 units of CJK, about 6 MB of UTF-8) beside a small one
// (2,000 units) typed into alike in the same run. Keys go in one at a time, each once the push of the
// one before has landed, so that each push (the typed text encoded, stored as a new file, the node
// naming it) runs while no key is laid out: the longest frame from a key laid out to its push's
// landing drawn is the push's. Then the editor is closed and the files the session left in the
// workflow's scripts folder are counted, and the steps of a push are timed one by one in the page:
// the whole text encoded at once, and the storing call sent (the part the page's thread pays) and
// answered. Last, a bare text area holding the same text, laid over the page outside the
// application's components, is typed into alike: the browser's own cost of a key, which the
// editor's is printed as a ratio of. Prints figures; asserts nothing about time.
// Usage: node bench/largeText/typing.mjs [KEYS] (through bench/large_text_typing_bench.sh)
import fs from "node:fs";
import path from "node:path";
import { actUntil, eventually, launch, scratch } from "../../tests/e2e/support/app.mjs";
import { installBridgeClient, median, ms, removeFolder } from "../shell/support.mjs";
import { seedTextWorkflow, startOn, writeIndex } from "./fixtures.mjs";

const KEYS = Number(process.argv[2] ?? 8);
const WAIT_MS = 120000;
const NODE = '.react-flow__node[data-id="t"]';
const LARGE = { id: "wf-1700000000201", name: "2 M units of CJK", kind: "cjk", bytes: 5_800_000 };
const SMALL = { id: "wf-1700000000202", name: "2,000 units of CJK", kind: "cjk", bytes: 6_000 };

/**
 * Armed once the editor is open: the page's tasks timed by a timer that runs between them (a gap
 * between two of its runs is the time the tasks in between held the page), the animation frames
 * (each starts a rendering update: a gap holding one holds that update), the input events, each
 * answer of the storing call and the moments the node names a new file.
 */
const WATCH_PUSHES = `
  const [nodeId] = arguments;
  const store = window.__PARVEL_AUTOMATION__.canvasStore;
  const scriptOf = () => store.getState().nodes.find((n) => n.id === nodeId)?.data.script?.md5 ?? null;
  const watch = { gaps: [], frames: [], inputs: [], answers: [], lands: [] };
  let lastRun = performance.now();
  const tick = () => {
    const now = performance.now();
    if (now - lastRun > 8) watch.gaps.push([lastRun, now]);
    lastRun = now;
    if (!watch.stopped) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  const frame = (at) => {
    watch.frames.push(at);
    if (!watch.stopped) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const onInput = () => watch.inputs.push(performance.now());
  document.addEventListener("input", onInput, true);
  const readText = Response.prototype.text;
  Response.prototype.text = function () {
    if (this.url.includes("/__ipc/save_script_bytes")) watch.answers.push(performance.now());
    return readText.call(this);
  };
  let named = scriptOf();
  const unsubscribe = store.subscribe(() => {
    const now = scriptOf();
    if (now !== named) watch.lands.push(performance.now());
    named = now;
  });
  watch.stop = () => {
    watch.stopped = true;
    document.removeEventListener("input", onInput, true);
    Response.prototype.text = readText;
    unsubscribe();
  };
  window.__benchPushes = watch;
`;

/** Each step of one push on its own: the editor's text encoded, and stored by the storing call. */
const PUSH_STEPS = `
  const [workflowId, done] = arguments;
  const area = document.querySelector("textarea");
  const text = area.value + "测";
  const frames = [];
  let last = null;
  let stopped = false;
  const frame = (at) => {
    if (last !== null) frames.push(at - last);
    last = at;
    if (!stopped) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  (async () => {
    await new Promise((resolve) => setTimeout(resolve, 500));
    const start = performance.now();
    const bytes = new TextEncoder().encode(text);
    const encoded = performance.now();
    const answer = window.__benchBridge.invoke("save_script_bytes", { workflowId, bytes, ext: "txt", name: "bench" });
    const sent = performance.now();
    const saved = await answer;
    const answered = performance.now();
    await new Promise((resolve) => setTimeout(resolve, 500));
    stopped = true;
    done(JSON.stringify({ encode: encoded - start, send: sent - encoded, answer: answered - sent, bytes: bytes.byteLength, units: text.length, longest: Math.max(...frames) }));
  })().catch((error) => done(JSON.stringify({ error: String(error) })));
`;

/** The end of the frame after the one now being made: a key typed before has been laid out and drawn. */
const AFTER_NEXT_FRAME = `
  const done = arguments[arguments.length - 1];
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => done(performance.now()), 0)));
`;

const filesIn = (folder) => fs.readdirSync(folder).filter((name) => /^[0-9a-f]{32}\./.test(name));
const megabytes = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;

async function openEditor(driver) {
  const block = { css: `${NODE} [data-block="0"]` };
  await eventually(async () => (await driver.findElements(block)).length > 0, "the stored text drawn", WAIT_MS);
  const editor = { css: `${NODE} textarea` };
  // A double-click the busy page drops is given again.
  await actUntil(
    async () => {
      if ((await driver.findElements(editor)).length === 0) await driver.actions().doubleClick(driver.findElement(block)).perform();
    },
    async () => (await driver.findElements(editor)).length > 0,
    "the editor",
    { attempts: 4, waitMs: WAIT_MS / 4 },
  );
  return editor;
}

/**
 * The key typed after `before`: its input event, and the end of the rendering update that laid it
 * out (the end of the tasks holding the page over that update's frame).
 */
function keyDrawn(watch, before) {
  const input = watch.inputs.find((at) => at > before);
  const laidOutFrame = watch.frames.find((at) => at > input);
  const keyGap = watch.gaps.find(([from, to]) => from <= laidOutFrame && laidOutFrame <= to);
  return { input, from: keyGap ? keyGap[1] : laidOutFrame };
}

async function closeEditor(driver, editor) {
  await driver.findElement(editor).sendKeys("\uE00C"); // Escape
  await eventually(async () => (await driver.findElements(editor)).length === 0, "the editor closed", WAIT_MS);
}

/**
 * Types one key at a time, each once the push of the one before has landed: the push of a key then
 * runs with no other key being laid out. Its cost is the longest time the page's tasks held it from
 * the end of the key's own rendering update (the first after the key's input event, which lays the
 * whole text out again) to the landing.
 */
async function typeAndWatch(driver) {
  await driver.executeScript(WATCH_PUSHES, "t");
  const keys = [];
  for (let key = 0; key < KEYS; key++) {
    const before = await driver.executeScript("return performance.now()");
    const start = Date.now();
    await driver.actions().sendKeys("字").perform();
    const landed = () => driver.executeScript("return window.__benchPushes.lands.find((at) => at > arguments[0]) ?? null", before);
    await eventually(async () => (await landed()) !== null, "the key's push landed", WAIT_MS);
    keys.push({ before, typedMs: Date.now() - start, landed: await landed() });
  }
  await driver.executeAsyncScript(AFTER_NEXT_FRAME);
  const watch = JSON.parse(await driver.executeScript("const w = window.__benchPushes; w.stop(); return JSON.stringify(w)"));
  return keys.map(({ before, typedMs, landed }) => {
    const { input, from } = keyDrawn(watch, before);
    const held = watch.gaps.filter(([start, end]) => start >= from && end <= landed + 200).map(([start, end]) => end - start);
    if (process.env.BENCH_DETAIL) {
      const rel = (t) => (t - from).toFixed(0);
      const answer = watch.answers.find((at) => at > from);
      console.log(`key: input ${rel(input)}, answer ${answer ? rel(answer) : "-"}, landed ${rel(landed)}; gaps: ${watch.gaps.filter(([a, b]) => b > from - 100 && a < landed + 1000 && b - a > 30).map(([a, b]) => `${rel(a)}+${(b - a).toFixed(0)}${watch.frames.some((f) => f >= a && f <= b) ? "F" : ""}`).join(" ")}`);
    }
    return { keyMs: from - before, landMs: landed - from, typedMs, longest: Math.max(0, ...held), held: held.reduce((sum, gap) => sum + gap, 0) };
  });
}

/** A bare text area holding the editor's text (kept in the page before it closed), focused with the caret at its start. */
const BARE_AREA = `
  const area = document.createElement("textarea");
  area.id = "bench-bare-area";
  area.style.cssText = "position: fixed; left: 40px; top: 80px; width: 608px; height: 700px; z-index: 99999";
  document.body.appendChild(area);
  area.value = window.__benchText;
  area.focus();
  area.setSelectionRange(0, 0);
`;

/**
 * The browser's own cost of a key: the same keys typed into a bare text area holding the same text,
 * each once the one before was drawn.
 */
async function typeIntoBareArea(driver) {
  await driver.executeScript(BARE_AREA);
  await driver.executeAsyncScript(AFTER_NEXT_FRAME);
  await driver.executeScript(WATCH_PUSHES, "t");
  const befores = [];
  for (let key = 0; key < KEYS; key++) {
    const before = await driver.executeScript("return performance.now()");
    await driver.actions().sendKeys("字").perform();
    await eventually(() => driver.executeScript("return window.__benchPushes.inputs.some((at) => at > arguments[0])", before), "the key's input", WAIT_MS);
    await driver.executeAsyncScript(AFTER_NEXT_FRAME);
    befores.push(before);
  }
  const watch = JSON.parse(await driver.executeScript("const w = window.__benchPushes; w.stop(); document.getElementById('bench-bare-area').remove(); return JSON.stringify(w)"));
  return befores.map((before) => keyDrawn(watch, before).from - before);
}

function printTyping(text, pushes, files) {
  const longest = pushes.map((push) => push.longest);
  console.log(`${text.name}: ${pushes.length} keys, each typed once the one before had landed`);
  console.log(`  a key typed to the end of its rendering update: median ${ms(median(pushes.map((p) => p.keyMs)))}`);
  console.log(`  its push, from there to the node naming the new file: median ${ms(median(pushes.map((p) => p.landMs)))}`);
  console.log(
    `  the longest the page was held during each push: median ${ms(median(longest))}, longest ${ms(Math.max(...longest))}; pushes holding it over 50 ms: ${longest.filter((gap) => gap > 50).length}, over 100 ms: ${longest.filter((gap) => gap > 100).length}; held in all (tasks over 8 ms): median ${ms(median(pushes.map((p) => p.held)))}`,
  );
  console.log(`  files in the scripts folder: ${files.typing} after typing, ${files.closed} after the editor closed (${megabytes(files.bytes)})`);
}

async function measure(dirs, text) {
  const app = await launch(dirs);
  try {
    const { driver } = app;
    await driver.manage().setTimeouts({ script: WAIT_MS });
    await eventually(
      () => driver.executeScript("const view = document.querySelector('.canvas-view'); return view?.dataset.canvasWorkflow === arguments[0] && view?.dataset.ready === 'true'", text.id),
      `the canvas of ${text.name}`,
      WAIT_MS,
    );
    const editor = await openEditor(driver);
    const pushes = await typeAndWatch(driver);
    const scripts = path.dirname(text.file);
    const typing = filesIn(scripts).length;
    await driver.executeScript("window.__benchText = document.querySelector(arguments[0]).value", editor.css);
    await closeEditor(driver, editor);
    await driver.sleep(1000);
    const left = filesIn(scripts);
    const bytes = left.reduce((sum, name) => sum + fs.statSync(path.join(scripts, name)).size, 0);
    printTyping(text, pushes, { typing, closed: left.length, bytes });

    await openEditor(driver);
    await installBridgeClient(driver);
    const steps = JSON.parse(await driver.executeAsyncScript(PUSH_STEPS, text.id));
    if (steps.error) console.log(`  one push, step by step: ${steps.error}`);
    else
      console.log(
        `  one push, step by step (${steps.units} units, ${megabytes(steps.bytes)}): encoded ${ms(steps.encode)}, the call sent ${ms(steps.send)}, answered ${ms(steps.answer)} later; longest frame meanwhile ${ms(steps.longest)}`,
      );

    await closeEditor(driver, editor);
    const bare = median(await typeIntoBareArea(driver));
    const editorKey = median(pushes.map((p) => p.keyMs));
    console.log(`  a bare text area holding the same text, a key typed to the end of its rendering update: median ${ms(bare)}; the editor's key to it: ${(editorKey / bare).toFixed(2)}x`);
  } finally {
    await app.stop();
  }
}

const dirs = scratch();
try {
  const texts = [LARGE, SMALL].map((text) => seedTextWorkflow(dirs.dataFolder, text));
  writeIndex(dirs.dataFolder, [LARGE, SMALL]);
  for (const text of texts) {
    startOn(dirs.dataFolder, text.id);
    await measure(dirs, text);
  }
} catch (error) {
  console.error(error.stack ?? error);
  process.exitCode = 1;
} finally {
  removeFolder(dirs.root);
}
