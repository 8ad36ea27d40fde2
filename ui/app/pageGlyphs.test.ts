// Every character the page draws from its own texts has a glyph in a font the project installs
// (the font packages of scripts/install-deps.sh): on a desktop without an emoji font, "🔋" drew as
// an empty box. Texts are read from the sources' string literals, template texts and JSX text
// (comments and regular expressions are never drawn), from the style sheets' rules and from the
// page's HTML.

import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import ts from "typescript";

const UI_ROOT = fileURLToPath(new URL("..", import.meta.url));
const INSTALL_DEPS = path.join(UI_ROOT, "..", "scripts", "install-deps.sh");
const SKIPPED_FOLDERS = new Set(["node_modules", "dist", "test", "bench", "public"]);

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return SKIPPED_FOLDERS.has(entry.name) ? [] : sourceFiles(full);
    return /\.(tsx?|css|html)$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [full] : [];
  });
}

/** The texts of a script's literals and JSX. */
function scriptTexts(file: string, content: string): string[] {
  const source = ts.createSourceFile(file, content, ts.ScriptTarget.Latest, false, file.endsWith("x") ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  const texts: string[] = [];
  const visit = (node: ts.Node) => {
    if (ts.isStringLiteralLike(node) || ts.isJsxText(node) || ts.isTemplateLiteralToken(node)) texts.push(node.text);
    ts.forEachChild(node, visit);
  };
  visit(source);
  return texts;
}

const withoutComments = (text: string) => text.replace(/\/\*[\s\S]*?\*\//g, "").replace(/<!--[\s\S]*?-->/g, "");

/** Characters that draw nothing of their own (joiners, variation selectors) and plain ASCII. */
const DRAWS_NOTHING = /[\x00-\x7f]|\p{Default_Ignorable_Code_Point}/u;

/** Each character the page's own texts hold, with the first file holding it. */
function pageCharacters(): Map<string, string> {
  const found = new Map<string, string>();
  for (const file of sourceFiles(UI_ROOT)) {
    const content = readFileSync(file, "utf8");
    // Parsing takes most of the time: a file of ASCII alone has nothing to look at.
    if (!/[^\x00-\x7f]/.test(content)) continue;
    const texts = /\.tsx?$/.test(file) ? scriptTexts(file, content) : [withoutComments(content)];
    for (const text of texts) {
      for (const char of text) {
        if (!DRAWS_NOTHING.test(char) && !found.has(char)) found.set(char, path.relative(UI_ROOT, file));
      }
    }
  }
  return found;
}

/** The font packages that scripts/install-deps.sh installs. */
function installedFontPackages(): string[] {
  const list = readFileSync(INSTALL_DEPS, "utf8").match(/PACKAGES=\(([\s\S]*?)\n\)/)?.[1] ?? "";
  return withoutShellComments(list).split(/\s+/).filter((name) => name.startsWith("fonts-"));
}

const withoutShellComments = (text: string) => text.replace(/#.*$/gm, "");

/** The code point ranges that the package's font files cover, as fontconfig reads them. */
function coveredRanges(fontPackage: string): [number, number][] {
  const files = execFileSync("dpkg", ["-L", fontPackage], { encoding: "utf8" })
    .split("\n")
    .filter((file) => /\.(ttf|ttc|otf)$/i.test(file));
  return files.flatMap((file) =>
    execFileSync("fc-query", ["--format", "%{charset} ", file], { encoding: "utf8" })
      .trim()
      .split(/\s+/)
      .map((range) => {
        const [low, high = low] = range.split("-").map((hex) => Number.parseInt(hex, 16));
        return [low!, high!] as [number, number];
      }),
  );
}

describe("the page's characters", () => {
  it("each have a glyph in a font the project installs", () => {
    const packages = installedFontPackages();
    expect(packages.length).toBeGreaterThan(0);
    const covered = new Set<number>();
    for (const [low, high] of packages.flatMap(coveredRanges)) for (let point = low; point <= high; point++) covered.add(point);
    const missing = [...pageCharacters()].filter(([char]) => !covered.has(char.codePointAt(0)!)).map(([char, file]) => `${char} U+${char.codePointAt(0)!.toString(16).toUpperCase()} (${file})`);
    expect(missing).toEqual([]);
  });
});
