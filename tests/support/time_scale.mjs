// How much slower than a quiet 8-core machine a test run may be here: fewer cores to run on, or
// cores already busy with other work. The one time limit of the UI's, the stand-in's and the
// end-to-end tests is a quiet machine's limit times this factor, so no test fails for being on a
// small or busy machine. PARVEL_TEST_TIME_SCALE sets the factor outright.
import os from "node:os";

const REFERENCE_CORES = 8;
/** Beyond this many waiting processes per core a machine counts as no busier. */
const BUSIEST = 4;

/** The factor by which a quiet 8-core machine's time limit is multiplied on this one. */
export function timeScale() {
  const asked = Number(process.env.PARVEL_TEST_TIME_SCALE);
  if (asked > 0) return asked;
  // The cores this run may use (its CPU affinity), and how busy the machine's cores are.
  const fewerCores = Math.max(1, REFERENCE_CORES / os.availableParallelism());
  const busy = Math.min(BUSIEST, Math.max(1, os.loadavg()[0] / os.cpus().length));
  return fewerCores * busy;
}

/** What a quiet 8-core machine allows a test, a hook or a wait. */
const QUIET_LIMIT_MS = 30_000;

/** The limit of a test, a hook or a wait on this machine. */
export function testLimitMs() {
  return Math.round(QUIET_LIMIT_MS * timeScale());
}
