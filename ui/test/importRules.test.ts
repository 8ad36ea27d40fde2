import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { importCircles, importViolations, importsOf } from "./importRules";

const UI_ROOT = fileURLToPath(new URL("..", import.meta.url));
const SKIPPED_FOLDERS = new Set(["node_modules", "dist"]);

function readSources(): Map<string, string> {
  const sources = new Map<string, string>();
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      if (entry.isDirectory()) {
        if (!SKIPPED_FOLDERS.has(entry.name)) walk(path.join(dir, entry.name));
      } else if (/\.tsx?$/.test(entry.name)) {
        const full = path.join(dir, entry.name);
        sources.set(path.relative(UI_ROOT, full).split(path.sep).join("/"), readFileSync(full, "utf8"));
      }
    }
  };
  walk(UI_ROOT);
  return sources;
}

describe("the UI's import rules", () => {
  const sources = readSources();

  it("hold for every source", () => {
    expect(importViolations(sources)).toEqual([]);
  });

  it("leave no circle between files", () => {
    expect(importCircles(sources)).toEqual([]);
  });

  it("give every area but the page entry an index.ts", () => {
    const areas = new Set([...sources.keys()].filter((f) => f.includes("/")).map((f) => f.split("/")[0]!));
    for (const area of ["app", "test", "bench"]) areas.delete(area);
    expect([...areas].filter((area) => !sources.has(`${area}/index.ts`))).toEqual([]);
  });
});

describe("the import-rule check", () => {
  const base: [string, string][] = [
    ["canvas/index.ts", ""],
    ["canvas/model/types.ts", ""],
    ["native/index.ts", ""],
    ["native/store.ts", ""],
    ["persistence/index.ts", ""],
    ["workflows/index.ts", ""],
    ["nodes/index.ts", ""],
    ["nodes/kinds.ts", ""],
    ["kit/index.ts", ""],
    ["app/bootstrap.ts", ""],
  ];
  const check = (file: string, source: string) => importViolations(new Map([...base, [file, source]]));

  it.each([
    ["canvas/model/groups.ts", 'import { useState } from "react";', "model/ and store/ import no React"],
    ["canvas/store/hooks.ts", 'import { useStore } from "zustand";', "model/ and store/ import no React"],
    ["canvas/model/history/x.ts", 'import { invoke } from "@/native";', "model/ and store/ import no native/"],
    ["canvas/components/View.tsx", 'import { invoke } from "@/native";', "only wiring/ and app/ import native/ or persistence/"],
    ["widgets/notice.ts", 'import { flushStores } from "../persistence";', "only wiring/ and app/ import native/ or persistence/"],
    ["canvas/view/components/View.tsx", 'import { invoke } from "@/native";', "only wiring/ and app/ import native/ or persistence/"],
    ["canvas/clipboard/model/payload.ts", 'import { useState } from "react";', "model/ and store/ import no React"],
    ["canvas/wiring/x.ts", 'import { openStore } from "@/native/store";', "other areas are reached through their index.ts"],
    ["workflows/model/x.ts", 'import type { CanvasNode } from "../../canvas/model/types";', "other areas are reached through their index.ts"],
    ["canvas/wiring/x.ts", 'import { bootstrapPage } from "@/app/bootstrap";', "nothing imports app/"],
    ["kit/x.ts", 'import { hasWorkflow } from "@/workflows";', "kit imports no other area"],
    ["canvas/view/x.tsx", 'import { pageDetail } from "@/nodes";', "the canvas reaches node kinds only through the kind table"],
    ["nodes/kinds.ts", 'import type { CanvasNode } from "@/canvas";', "the kind table imports no other area"],
    ["nodes/kinds.ts", 'import { lazy } from "react";', "the kind table imports no package"],
    ["persistence/workflowIndexStore.ts", 'import type { WorkflowMeta } from "@/workflows";', "an area imports no area above it"],
    ["canvas/wiring/x.ts", 'import { saveWorkflow } from "@/workflows";', "an area imports no area above it"],
    ["native/x.ts", 'import { canvasStore } from "@/canvas";', "an area imports no area above it"],
    ["nodes/mediaKinds.ts", 'import { TextNodeBody } from "./text";', "an area imports no area above it"],
    ["gallery/x.ts", 'import { isRecord } from "@/kit";', "every area has a place in the layer order"],
  ])("%s: %s breaks '%s'", (file, source, rule) => {
    expect(check(file, source).map((v) => v.rule)).toContain(rule);
  });

  it.each([
    ["canvas/model/sizes.ts", 'import { NODE_KINDS } from "@/nodes/kinds";'],
    ["canvas/store/canvasStore.ts", 'import { createStore } from "zustand/vanilla";'],
    ["canvas/wiring/x.ts", 'import { getCanvasHandle } from "@/persistence";\nimport { invoke } from "../../native";'],
    ["persistence/appStore.ts", 'import { openStore } from "@/native";'],
    ["canvas/clipboard/wiring/x.ts", 'import { invoke } from "@/native";'],
    ["app/main.tsx", 'import { canvasStore } from "@/canvas";\nimport { createRoot } from "react-dom/client";'],
    ["canvas/model/x.test.ts", 'import { invoke } from "@/native/bridge";\nimport "react";'],
    ["workflows/wiring/x.ts", 'import { canvasStore } from "@/canvas";'],
    ["native/media.ts", 'import { NODE_KINDS } from "@/nodes/kinds";'],
    ["nodes/text/x.ts", 'import { NODE_KINDS } from "../kinds";'],
  ])("%s: %s is allowed", (file, source) => {
    expect(check(file, source)).toEqual([]);
  });

  it.each<[string, [string, string][], string[][]]>([
    ["two files", [["canvas/a.ts", 'import { b } from "./b";'], ["canvas/b.ts", 'import { a } from "./a";']], [["canvas/a.ts", "canvas/b.ts"]]],
    [
      "a type-only import through an index",
      [["canvas/index.ts", 'export { a } from "./view/a";'], ["canvas/view/a.ts", 'import type { T } from "@/canvas";']],
      [["canvas/index.ts", "canvas/view/a.ts"]],
    ],
    [
      "a dynamic import across areas",
      [["workflows/a.ts", 'import { b } from "@/canvas/b";'], ["canvas/b.ts", 'const a = await import("@/workflows/a");']],
      [["canvas/b.ts", "workflows/a.ts"]],
    ],
    ["a file importing itself", [["kit/a.ts", 'export type { T } from "./a";']], [["kit/a.ts"]]],
    [
      "two circles apart",
      [
        ["kit/a.ts", 'import "./b";'],
        ["kit/b.ts", 'import "./a";'],
        ["widgets/c.ts", 'import "./d";'],
        ["widgets/d.ts", 'import "./e";'],
        ["widgets/e.ts", 'import "./c";'],
      ],
      [["kit/a.ts", "kit/b.ts"], ["widgets/c.ts", "widgets/d.ts", "widgets/e.ts"]],
    ],
    [
      "a diamond",
      [["kit/a.ts", 'import "./b";\nimport "./c";'], ["kit/b.ts", 'import "./d";'], ["kit/c.ts", 'import "./d";'], ["kit/d.ts", ""]],
      [],
    ],
    ["a test and its module", [["kit/a.ts", 'import "./a.test";'], ["kit/a.test.ts", 'import "./a";']], []],
    ["test support", [["canvas/a.ts", 'import "../test/fake";'], ["test/fake.ts", 'import "@/canvas/a";']], []],
  ])("finds the circles of %s", (_case, files, circles) => {
    expect(importCircles(new Map(files))).toEqual(circles);
  });

  it("reads multi-line, type-only, side-effect and dynamic imports, and no other quoted text", () => {
    const source = [
      "import {",
      "  a,",
      "  b,",
      '} from "./multi";',
      'import type { T } from "./types";',
      'export type { U } from "./more";',
      'export * from "./all";',
      'import "./style.css";',
      'const late = await import("./late");',
      'const text = "import x from \\"nowhere\\"";',
    ].join("\n");
    expect(importsOf(source)).toEqual([
      { specifier: "./multi", typeOnly: false },
      { specifier: "./types", typeOnly: true },
      { specifier: "./more", typeOnly: true },
      { specifier: "./all", typeOnly: false },
      { specifier: "./style.css", typeOnly: false },
      { specifier: "./late", typeOnly: false },
    ]);
  });
});
