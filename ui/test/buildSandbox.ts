// Vitest's global setup: the sandbox worker script and its engine built once, before any test runs,
// as `npm run build` makes them, and kept while their sources stay the same. Tests find them through
// `inject("sandboxScript")` and `inject("sandboxEngine")` (ui/test/sandboxWorker.ts).

import { createHash } from "node:crypto";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import type { TestProject } from "vitest/node";
import { build } from "vite";
import { ENGINE_FILE, SANDBOX_FILE } from "../sandbox.vite.config";

const UI_DIR = fileURLToPath(new URL("..", import.meta.url));
const SOURCES = [path.join(UI_DIR, "settings/runtime/sandbox"), path.join(UI_DIR, "settings/runtime/model/sandboxProtocol.ts")];

function sourcesHash(): string {
  const hash = createHash("sha256");
  const files = SOURCES.flatMap((source) => (source.endsWith(".ts") ? [source] : readdirSync(source).map((name) => path.join(source, name))));
  for (const file of [...files, path.join(UI_DIR, "sandbox.vite.config.ts"), path.join(UI_DIR, "package-lock.json")].sort()) {
    hash.update(file).update(readFileSync(file));
  }
  return hash.digest("hex").slice(0, 16);
}

export default async function setup(project: TestProject) {
  const outDir = path.join(UI_DIR, "node_modules/.cache/model-sandbox", sourcesHash());
  const script = path.join(outDir, SANDBOX_FILE);
  if (!existsSync(script)) await build({ configFile: path.join(UI_DIR, "sandbox.vite.config.ts"), root: UI_DIR, build: { outDir } });
  project.provide("sandboxScript", script);
  project.provide("sandboxEngine", path.join(outDir, ENGINE_FILE));
}

declare module "vitest" {
  export interface ProvidedContext {
    sandboxScript: string;
    sandboxEngine: string;
  }
}
