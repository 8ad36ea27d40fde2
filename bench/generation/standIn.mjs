// Runs a benchmark of the application against its own backend stand-in, which the application
// started by the benchmark is pointed at; a failure ends the process with its stack.
import { startBackend } from "../../tests/e2e/support/backend.mjs";
import { withCanvasApp } from "../canvas/driving.mjs";

/** `seed(dirs, backend)` answers what `measure(driver, dirs, seeded)` gets, `backend` among it. */
export async function benchWithStandIn(title, seed, measure) {
  const backend = await startBackend();
  try {
    // The application started by the benchmark inherits it.
    process.env.PARVEL_TEST_BACKEND_BASE = backend.base;
    await withCanvasApp(title, async (dirs) => ({ backend, ...(await seed(dirs, backend)) }), measure);
  } catch (error) {
    console.error(error.stack ?? error);
    process.exitCode = 1;
  } finally {
    await backend.stop();
  }
}
