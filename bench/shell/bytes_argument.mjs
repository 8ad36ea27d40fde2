// A 20 MB `bytes` argument from the page to a stored file (save_video_bytes): a Uint8Array, which
// the bridge client sends as a raw binary segment, against the same bytes as a JSON number array
// (Array.from), in the same page and run. Each call carries different bytes (the first four
// change), so every call stores a new file. Target: the typed array under 5% of the JSON time and
// under 100 ms. The stages: the page's framing (timed apart, on the same arguments), then the
// shell's own (its body read, decoding, the command, handing the answer back), the rest being
// WebKit's carrying of the request and the answer. Two same-run baselines show what WebKit
// alone costs a 20 MB request body here: a bare fetch refused unread, and the bridge's request to
// a command that does not exist.
import { BENCH_WORKFLOW, callStages, median, ms, printRatio, withApp } from "./support.mjs";

const ROUNDS = 5;
const SIZE = 20 * 1024 * 1024;
const TARGET_RATIO = 0.05;
const TARGET_MS = 100;

// Runs in the page: both forms in turn, the order swapping every round; answers the times in ms.
// Array.from runs before the clock starts: only the call itself is timed.
const PAGE_SCRIPT = `
  const [rounds, size, workflowId, done] = arguments;
  const { invoke } = window.__benchBridge;
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i++) bytes[i] = (i * 31 + (i >> 12)) & 255;
  let serial = 0;
  const save = async (form) => {
    new DataView(bytes.buffer).setUint32(0, ++serial);
    const value = form === "typed" ? bytes : Array.from(bytes);
    const args = { workflowId, bytes: value, ext: "mp4", name: "clip.mp4" };
    const framing = performance.now();
    window.__benchBridge.encodeArgs(args);
    const encode = performance.now() - framing;
    const start = performance.now();
    const saved = await invoke("save_video_bytes", args);
    const elapsed = performance.now() - start;
    if (saved.size !== size) throw new Error("stored " + saved.size + " bytes");
    return { elapsed, encode };
  };
  // The same 20 MB as a bare fetch (no key: refused before the shell reads the body, so only
  // WebKit carries it) and through the bridge's own request to a command that does not exist
  // (the body read, no command run): what the machine gives a request body in this run.
  const bare = async () => {
    const start = performance.now();
    const response = await fetch("app://localhost/__ipc/bench_baseline", { method: "POST", body: bytes });
    await response.text();
    return performance.now() - start;
  };
  const unknown = async () => {
    const start = performance.now();
    const response = await window.__PARVEL__.send("bench_baseline", "application/octet-stream", bytes);
    await response.text();
    return performance.now() - start;
  };
  (async () => {
    const times = { typed: [], json: [], bare: [], unknown: [] };
    const encode = { typed: [], json: [] };
    const order = [];
    await save("typed");  // warm up
    order.push("warm-up");
    for (let round = 0; round < rounds; round++) {
      times.bare.push(await bare());
      times.unknown.push(await unknown());
      for (const form of round % 2 ? ["json", "typed"] : ["typed", "json"]) {
        const timed = await save(form);
        times[form].push(timed.elapsed);
        encode[form].push(timed.encode);
        order.push(form);
      }
    }
    done({ times, encode, order });
  })().catch((e) => done({ error: String(e) }));`;

export async function run() {
  console.log(`-- 20 MB bytes argument to save_video_bytes: ${ROUNDS} calls of each form`);
  let log = "";
  const result = await withApp(
    async (app) => {
      const answer = await app.driver.executeAsyncScript(PAGE_SCRIPT, ROUNDS, SIZE, BENCH_WORKFLOW);
      log = app.log();
      return answer;
    },
    { PARVEL_REPORT_CALL_STAGES: "1" },
  );
  if (result.error) throw new Error(`the page's calls failed: ${result.error}`);
  const typed = median(result.times.typed);
  const json = median(result.times.json);
  console.log(`baseline, JSON number array: median ${ms(json)} per call (${result.times.json.map(ms).join(", ")})`);
  console.log(`Uint8Array, raw binary segment: median ${ms(typed)} per call (${result.times.typed.map(ms).join(", ")}) (target under ${TARGET_MS} ms: ${typed < TARGET_MS ? "met" : "MISSED"})`);
  printRatio("Uint8Array / JSON array", typed, json, { text: `under ${TARGET_RATIO}`, met: (r) => r < TARGET_RATIO });
  const bare = median(result.times.bare);
  const unknown = median(result.times.unknown);
  console.log(`baseline, bare 20 MB fetch POST to app:// (refused unread): median ${ms(bare)} (${result.times.bare.map(ms).join(", ")})`);
  console.log(`baseline, the bridge's request to no command (body read, nothing run): median ${ms(unknown)} (${result.times.unknown.map(ms).join(", ")})`);
  printRatio("Uint8Array / bare fetch", typed, bare);
  printStages(result, callStages(log, "save_video_bytes"));
}

// The medians of each stage per form; WebKit's part is what the total leaves.
function printStages(result, shellStages) {
  if (shellStages.length !== result.order.length) {
    console.log(`stages: ${shellStages.length} shell lines for ${result.order.length} calls; not shown`);
    return;
  }
  for (const form of ["typed", "json"]) {
    const mine = shellStages.filter((_, i) => result.order[i] === form);
    const stage = (name) => median(mine.map((s) => s[name]));
    const shell = median(mine.map((s) => s.read + s.decode + s.run + s.back));
    const rest = median(result.times[form]) - shell;
    console.log(
      `stages, ${form === "typed" ? "Uint8Array" : "JSON array"} (medians): page framing ${ms(median(result.encode[form]))} (apart), ` +
        `shell body read ${ms(stage("read"))}, decode ${ms(stage("decode"))}, command (MD5, write, rename) ${ms(stage("run"))}, ` +
        `answer handed back ${ms(stage("back"))}; WebKit's carrying and the page's call ${ms(rest)}`,
    );
  }
}
