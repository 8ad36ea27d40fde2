// File drops played into the application through its test seam (a test-seam build): it reads one
// drop a line from the named pipe that PARVEL_TEST_DROP_SCRIPT names, making the pipe at start.
import fs from "node:fs";
import { eventually } from "./app.mjs";

/** The environment that has the application read drops from the pipe at `pipe`. */
export const dropEnv = (pipe) => ({ PARVEL_TEST_DROP_SCRIPT: pipe });

/**
 * Plays one drop, {window, paths, x, y} (x and y in physical pixels of the window's view), as soon
 * as the application reads its pipe.
 */
export async function playDrop(pipe, drop) {
  const fd = await eventually(() => {
    try {
      return fs.openSync(pipe, fs.constants.O_WRONLY | fs.constants.O_NONBLOCK);
    } catch (error) {
      // Not made yet, or nobody reads it yet.
      if (error.code === "ENOENT" || error.code === "ENXIO") return null;
      throw error;
    }
  }, "the application to read its drop pipe");
  const line = Buffer.from(JSON.stringify(drop) + "\n");
  try {
    for (let written = 0; written < line.length; ) written += fs.writeSync(fd, line, written);
  } finally {
    fs.closeSync(fd);
  }
}
