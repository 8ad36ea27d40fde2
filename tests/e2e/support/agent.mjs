// The stand-in agent service (tests/fakes/agent) installed in a test's data folder.
import fs from "node:fs";
import path from "node:path";
import { BUILD_DIR } from "./app.mjs";

export const FAKE_AGENT = path.join(BUILD_DIR, "fakes", "agent", "parvel-agent");

/** Installs the stand-in as version 1.0.0, as the installer leaves an install. */
export function installFakeAgent(dirs) {
  const app = path.join(dirs.dataFolder, "agent", "app-1.0.0");
  fs.mkdirSync(app, { recursive: true });
  fs.copyFileSync(FAKE_AGENT, path.join(app, "parvel-agent"));
  fs.chmodSync(path.join(app, "parvel-agent"), 0o755);
  fs.writeFileSync(
    path.join(dirs.dataFolder, "agent", "current.json"),
    JSON.stringify({ version: "1.0.0", dir: "app-1.0.0", installed_at_ms: 1 }),
  );
}

/** The runs the stand-in has recorded (appTest points FAKE_AGENT_RECORD at this file). */
export function agentRuns(dirs) {
  const record = path.join(dirs.root, "agent-runs.jsonl");
  if (!fs.existsSync(record)) return [];
  return fs
    .readFileSync(record, "utf8")
    .split("\n")
    .filter(Boolean)
    .map((line) => JSON.parse(line));
}
