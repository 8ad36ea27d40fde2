// The UI's import rules, checked on the import lines of its sources. Test files, test support and
// benchmarks may reach anything they test.

import path from "node:path";

export interface SourceImport {
  /** The specifier as written. */
  specifier: string;
  typeOnly: boolean;
}

export interface Violation {
  file: string;
  specifier: string;
  rule: string;
}

/** Areas whose code runs in no page: they may reach any module. */
const UNCHECKED_AREAS = new Set(["test", "bench"]);
/** The layers of an area; folders inside a layer (canvas/model/history) belong to it. */
const LAYERS = new Set(["model", "store", "components", "wiring"]);
/** The node kind table: React-free, importable by the canvas model and the native client. */
const KIND_TABLE = "nodes/kinds.ts";
/** The top level of nodes/ (the kind table and its sibling tables) has a layer of its own. */
const KIND_TABLE_LAYER = "the kind table";
/**
 * The areas, lowest first, as the UI table of docs/architecture.md lists them: an area imports only
 * areas before it. The kind table sits low, so the canvas and the native client read it; the node
 * kinds draw themselves with the canvas, far above.
 */
const AREA_ORDER = [
  "kit",
  KIND_TABLE_LAYER,
  "native",
  "persistence",
  "widgets",
  "canvas",
  "workflows",
  "backend",
  "nodes",
  "agent",
  "settings",
  "app",
];

const STATEMENT = /^\s*(?:import|export)\s+(type\s+)?[^;"']*?\bfrom\s+["']([^"']+)["']/gm;
const SIDE_EFFECT = /^\s*import\s+["']([^"']+)["']/gm;
const DYNAMIC = /\bimport\(\s*["']([^"']+)["']\s*\)/g;

export function importsOf(source: string): SourceImport[] {
  const found: SourceImport[] = [];
  for (const m of source.matchAll(STATEMENT)) found.push({ specifier: m[2]!, typeOnly: m[1] !== undefined });
  for (const m of source.matchAll(SIDE_EFFECT)) found.push({ specifier: m[1]!, typeOnly: false });
  for (const m of source.matchAll(DYNAMIC)) found.push({ specifier: m[1]!, typeOnly: false });
  return found;
}

function isTestFile(file: string): boolean {
  return /\.test\.tsx?$/.test(file) || UNCHECKED_AREAS.has(areaOf(file));
}

function areaOf(file: string): string {
  return file.includes("/") ? file.slice(0, file.indexOf("/")) : "";
}

/** The first layer folder on the file's path inside its area, so a part of an area (canvas/view/wiring) has layers too. */
function layerOf(file: string): string | null {
  const folders = file.split("/").slice(1, -1);
  return folders.find((folder) => LAYERS.has(folder)) ?? null;
}

/** A file of the kind table itself: the top level of nodes/, apart from its index. */
function inKindTable(file: string): boolean {
  return /^nodes\/[^/]+\.tsx?$/.test(file) && file !== "nodes/index.ts";
}

/** The area a file counts in for the layer order. */
function placeOf(file: string): string {
  return inKindTable(file) ? KIND_TABLE_LAYER : areaOf(file);
}

/** The broken order rule, if any, of an import from one place to another. */
function orderViolation(from: string, to: string): string | null {
  if (from === to) return null;
  const fromRank = AREA_ORDER.indexOf(from);
  const toRank = AREA_ORDER.indexOf(to);
  if (fromRank < 0 || toRank < 0) return "every area has a place in the layer order";
  return toRank > fromRank ? "an area imports no area above it" : null;
}

function isReact(specifier: string): boolean {
  // zustand's root entry binds React; its vanilla entry does not.
  return /^(react|react-dom)(\/|$)/.test(specifier) || specifier === "zustand";
}

/** The ui-relative path an import names (without extension), or null for a package. */
function resolveLocal(file: string, specifier: string): string | null {
  if (specifier.startsWith("@/")) return path.posix.normalize(specifier.slice(2));
  if (specifier.startsWith(".")) return path.posix.join(path.posix.dirname(file), specifier);
  return null;
}

/** The module a local import lands on: the folder's index, or the file with its extension. */
function targetFile(target: string, files: ReadonlySet<string>): string {
  for (const candidate of [`${target}.ts`, `${target}.tsx`, `${target}/index.ts`]) {
    if (files.has(candidate)) return candidate;
  }
  return target;
}

function violationsOfImport(file: string, imp: SourceImport, files: ReadonlySet<string>): string[] {
  const area = areaOf(file);
  const layer = layerOf(file);
  const broken: string[] = [];
  const local = resolveLocal(file, imp.specifier);
  if (local === null) {
    if ((layer === "model" || layer === "store") && isReact(imp.specifier)) broken.push("model/ and store/ import no React");
    if (inKindTable(file) && !imp.typeOnly) broken.push("the kind table imports no package");
    return broken;
  }
  const target = targetFile(local, files);
  const targetArea = areaOf(target);
  const misplaced = orderViolation(placeOf(file), placeOf(target));
  if (misplaced !== null) broken.push(misplaced);
  if (targetArea === area) return broken;

  if ((layer === "model" || layer === "store") && targetArea === "native") broken.push("model/ and store/ import no native/");
  const reachesIo = targetArea === "native" || targetArea === "persistence";
  const mayReachIo = area === "app" || layer === "wiring" || (area === "persistence" && targetArea === "native");
  if (reachesIo && !mayReachIo) broken.push("only wiring/ and app/ import native/ or persistence/");
  if (target !== `${targetArea}/index.ts` && target !== KIND_TABLE) broken.push("other areas are reached through their index.ts");
  if (targetArea === "app") broken.push("nothing imports app/");
  // Node kinds draw themselves with the canvas; the canvas knows them only through the kind table.
  if (area === "canvas" && targetArea === "nodes" && target !== KIND_TABLE) broken.push("the canvas reaches node kinds only through the kind table");
  if ((area === "kit" || inKindTable(file)) && targetArea !== "kit") broken.push(`${area === "kit" ? "kit" : "the kind table"} imports no other area`);
  return broken;
}

/** Every broken rule, per import, of the given sources (paths relative to ui/). */
export function importViolations(sources: ReadonlyMap<string, string>): Violation[] {
  const files = new Set(sources.keys());
  const violations: Violation[] = [];
  for (const [file, source] of sources) {
    if (isTestFile(file) || areaOf(file) === "") continue;
    for (const imp of importsOf(source)) {
      for (const rule of violationsOfImport(file, imp, files)) violations.push({ file, specifier: imp.specifier, rule });
    }
  }
  return violations;
}

/** The files each non-test source imports (tests, test support and benchmarks left out). */
function importGraph(sources: ReadonlyMap<string, string>): Map<string, string[]> {
  const files = new Set(sources.keys());
  const graph = new Map<string, string[]>();
  for (const [file, source] of sources) {
    if (isTestFile(file)) continue;
    const targets = importsOf(source)
      .map((imp) => resolveLocal(file, imp.specifier))
      .filter((local): local is string => local !== null)
      .map((local) => targetFile(local, files))
      .filter((target) => files.has(target) && !isTestFile(target));
    graph.set(file, [...new Set(targets)]);
  }
  return graph;
}

/**
 * The import circles of the given sources (type-only and dynamic imports count): the files of each
 * strongly connected part of the import graph that holds a circle, sorted.
 */
export function importCircles(sources: ReadonlyMap<string, string>): string[][] {
  const graph = importGraph(sources);
  const order = new Map<string, number>();
  const lowest = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const circles: string[][] = [];

  // Tarjan's pass: a file whose lowest reachable order is its own closes the part above it on the stack.
  const visit = (file: string) => {
    order.set(file, order.size);
    lowest.set(file, order.get(file)!);
    stack.push(file);
    onStack.add(file);
    for (const next of graph.get(file) ?? []) {
      if (!order.has(next)) {
        visit(next);
        lowest.set(file, Math.min(lowest.get(file)!, lowest.get(next)!));
      } else if (onStack.has(next)) {
        lowest.set(file, Math.min(lowest.get(file)!, order.get(next)!));
      }
    }
    if (lowest.get(file) !== order.get(file)) return;
    const part: string[] = [];
    let member: string;
    do {
      member = stack.pop()!;
      onStack.delete(member);
      part.push(member);
    } while (member !== file);
    if (part.length > 1 || graph.get(file)!.includes(file)) circles.push(part.sort());
  };
  for (const file of graph.keys()) if (!order.has(file)) visit(file);
  return circles.sort((a, b) => a[0]!.localeCompare(b[0]!));
}
