// A 20 MB `bytes` argument from the page to a stored file (save_video_bytes): a Uint8Array, which
// the bridge client sends as a raw binary segment, against the same bytes as a JSON number array
// (Array.from), in the same page and run. Each call carries different bytes (the first four
// change), so every call stores a new file. Target: the typed array under 10% of the JSON time.
import { median, ms, printRatio, withApp } from "./support.mjs";

const ROUNDS = 5;
const SIZE = 20 * 1024 * 1024;
const TARGET_RATIO = 0.1;

// Runs in the page: both forms in turn, the order swapping every round; answers the times in ms.
// Array.from runs before the clock starts: only the call itself is timed.
const PAGE_SCRIPT = `
  const [rounds, size, done] = arguments;
  const { invoke } = window.__benchBridge;
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i++) bytes[i] = (i * 31 + (i >> 12)) & 255;
  let serial = 0;
  const save = async (form) => {
    new DataView(bytes.buffer).setUint32(0, ++serial);
    const value = form === "typed" ? bytes : Array.from(bytes);
    const start = performance.now();
    const saved = await invoke("save_video_bytes", { workflowId: "wf-1", bytes: value, ext: "mp4", name: "clip.mp4" });
    const elapsed = performance.now() - start;
    if (saved.size !== size) throw new Error("stored " + saved.size + " bytes");
    return elapsed;
  };
  (async () => {
    const times = { typed: [], json: [] };
    await save("typed");  // warm up
    for (let round = 0; round < rounds; round++) {
      const order = round % 2 ? ["json", "typed"] : ["typed", "json"];
      for (const form of order) times[form].push(await save(form));
    }
    done({ times });
  })().catch((e) => done({ error: String(e) }));`;

export async function run() {
  console.log(`-- 20 MB bytes argument to save_video_bytes: ${ROUNDS} calls of each form`);
  const result = await withApp(({ driver }) => driver.executeAsyncScript(PAGE_SCRIPT, ROUNDS, SIZE));
  if (result.error) throw new Error(`the page's calls failed: ${result.error}`);
  const typed = median(result.times.typed);
  const json = median(result.times.json);
  console.log(`baseline, JSON number array: median ${ms(json)} per call (${result.times.json.map(ms).join(", ")})`);
  console.log(`Uint8Array, raw binary segment: median ${ms(typed)} per call (${result.times.typed.map(ms).join(", ")})`);
  printRatio("Uint8Array / JSON array", typed, json, { text: `under ${TARGET_RATIO}`, met: (r) => r < TARGET_RATIO });
}
