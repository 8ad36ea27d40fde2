// Every command name the page sends must be one the native dispatcher knows. The names come from the
// command wrappers' sources and the kind table; the native list from `parvel2-invoke --list`.

import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { MEDIA_KINDS } from "@/nodes/kinds";

const NATIVE_DIR = fileURLToPath(new URL(".", import.meta.url));
const FALLBACK_INVOKE = fileURLToPath(new URL("../../build/parvel2-invoke", import.meta.url));
/**
 * Plain command names are snake_case literals. Plug-in operations ("plugin:store|get_store") are no
 * dispatcher commands: their names go through the wrappers' cmd() helper and are left out.
 */
const COMMAND_NAME = /(?<!cmd\()"([a-z][a-z0-9]*(?:_[a-z0-9]+)+)"/g;

function invokeBinary(): string | null {
  const fromEnv = process.env.PARVEL_INVOKE;
  if (fromEnv && existsSync(fromEnv)) return fromEnv;
  return existsSync(FALLBACK_INVOKE) ? FALLBACK_INVOKE : null;
}

function wrapperCommandNames(): Set<string> {
  const names = new Set<string>();
  for (const file of readdirSync(NATIVE_DIR)) {
    if (!file.endsWith(".ts") || file.endsWith(".test.ts")) continue;
    for (const match of readFileSync(path.join(NATIVE_DIR, file), "utf8").matchAll(COMMAND_NAME)) names.add(match[1]!);
  }
  return names;
}

function kindTableCommandNames(): Set<string> {
  const names = new Set<string>();
  for (const info of Object.values(MEDIA_KINDS)) {
    for (const name of [info.saveFromPathCommand, info.saveBytesCommand, info.saveFromUrlCommand]) {
      if (name !== null) names.add(name);
    }
  }
  return names;
}

const binary = invokeBinary();
if (binary === null) {
  console.warn(`command-name check skipped: no parvel2-invoke (set PARVEL_INVOKE or build ${FALLBACK_INVOKE})`);
}

describe("command names the page sends", () => {
  const sent = new Set([...wrapperCommandNames(), ...kindTableCommandNames()]);

  it("are read from both the wrappers and the kind table", () => {
    expect(sent).toContain("open_workflow_window");
    expect(sent).toContain("save_script_bytes");
  });

  it.skipIf(binary === null)(
    binary === null ? "exist natively (skipped: no parvel2-invoke binary)" : "exist natively",
    () => {
      const native = new Set(execFileSync(binary!, ["--list"], { encoding: "utf8" }).split("\n").filter(Boolean));
      expect([...sent].filter((name) => !native.has(name)).sort()).toEqual([]);
    },
  );
});
