// The agent's benchmarks: one section per part, each started with its own application. Run all, or
// name the parts: node bench/agent/main.mjs transcript
import { measureTranscript } from "./transcript.mjs";

const PARTS = { transcript: measureTranscript };

const wanted = process.argv.slice(2).length ? process.argv.slice(2) : Object.keys(PARTS);
const unknown = wanted.filter((name) => !(name in PARTS));
if (unknown.length) {
  console.error(`unknown part ${unknown.join(", ")}; known: ${Object.keys(PARTS).join(", ")}`);
  process.exit(2);
}
try {
  for (const name of wanted) await PARTS[name]();
} catch (error) {
  console.error(error.stack ?? error);
  process.exit(1);
}
