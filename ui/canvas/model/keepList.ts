// The MD5s a workflow's document (or a clipboard payload) still names, so that the folder sweep
// keeps their files and a text's drafts are deleted only when nothing names them.

const MD5 = /^[0-9a-f]{32}$/i;
const SOURCE_PATH_KEY = "__srcPath";

/** A pasted node's source path names its file by MD5: the last segment, cut at its first ".". */
function stemOfPath(path: string): string {
  const name = path.split(/[\\/]/).pop() ?? "";
  const dot = name.indexOf(".");
  return dot < 0 ? name : name.slice(0, dot);
}

/** Adds, in lower case, every 32-digit hex text found anywhere in the value. Deep values are walked without recursion. */
export function collectKeepMd5s(value: unknown, keep: Set<string>): void {
  const stack: unknown[] = [value];
  while (stack.length > 0) {
    const item = stack.pop();
    if (typeof item === "string") {
      if (MD5.test(item)) keep.add(item.toLowerCase());
    } else if (Array.isArray(item)) {
      for (const element of item) stack.push(element);
    } else if (typeof item === "object" && item !== null) {
      for (const [key, child] of Object.entries(item)) {
        if (key === SOURCE_PATH_KEY && typeof child === "string") {
          const stem = stemOfPath(child);
          if (MD5.test(stem)) keep.add(stem.toLowerCase());
        }
        stack.push(child);
      }
    }
  }
}
