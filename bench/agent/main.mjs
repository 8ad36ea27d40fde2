// The agent benchmark's parts. Each part is a function that starts its own application and prints
// its figures; without names every part runs.
import { measureCustomModel } from "./customModel.mjs";
import { measureToolBurst } from "./toolBurst.mjs";
import { measureTranscript } from "./transcript.mjs";

const PARTS = { tools: measureToolBurst, transcript: measureTranscript, customModel: measureCustomModel };

async function run(names) {
  const wanted = names.length ? names : Object.keys(PARTS);
  const unknown = wanted.filter((name) => !(name in PARTS));
  if (unknown.length) throw new Error(`unknown part ${unknown.join(", ")}; known: ${Object.keys(PARTS).join(", ")}`);
  for (const name of wanted) await PARTS[name]();
}

await run(process.argv.slice(2)).catch((error) => {
  console.error(error.stack ?? error);
  process.exit(1);
});
