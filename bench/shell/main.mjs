// The shell's benchmarks, all or the ones named: `node bench/shell/main.mjs [bridge] [bytes] [startup]`.
// Needs an X display (bench/shell_bench.sh provides one) and PARVEL_BUILD_DIR.
import * as bridge from "./bridge_call.mjs";
import * as bytes from "./bytes_argument.mjs";
import * as startup from "./startup.mjs";

const benchmarks = { bridge, bytes, startup };
const wanted = process.argv.slice(2);
for (const name of wanted) {
  if (!(name in benchmarks)) {
    console.error(`unknown benchmark ${name}; known: ${Object.keys(benchmarks).join(", ")}`);
    process.exit(2);
  }
}
for (const [name, benchmark] of Object.entries(benchmarks)) {
  if (wanted.length === 0 || wanted.includes(name)) await benchmark.run();
}
