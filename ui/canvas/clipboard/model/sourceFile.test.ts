import { isStoredFilePath } from "./sourceFile";
import type { NodeFile } from "./nodeFiles";

const MD5 = "0123456789abcdef0123456789abcdef";
const DATA = "/home/u/.local/share/com.norvane.parvel2";
const image: NodeFile = { kind: "image", md5: MD5 };

describe("the source paths a paste stores from", () => {
  it.each<[string, string, string, NodeFile?]>([
    ["a stored image of a workflow", DATA, `${DATA}/canvases/wf-17/images/${MD5}.png`],
    ["a stored script", DATA, `${DATA}/canvases/wf-1/scripts/${MD5}.txt`, { kind: "script", md5: MD5 }],
    ["a stored audio file", DATA, `${DATA}/canvases/wf-1/audio/${MD5}.mp3`, { kind: "audio", md5: MD5 }],
    ["a data folder given with a trailing separator", `${DATA}/`, `${DATA}/canvases/wf-1/images/${MD5}.png`],
    ["a data folder that uses backslashes", "C:\\p2", `C:\\p2\\canvases\\wf-1\\images\\${MD5}.png`],
  ])("accepts %s", (_case, dataDir, path, file = image) => {
    expect(isStoredFilePath(path, dataDir, file)).toBe(true);
  });

  it.each<[string, string, NodeFile?]>([
    ["a file outside the data folder", "/etc/passwd"],
    ["a file named like a stored one outside the data folder", `/tmp/canvases/wf-1/images/${MD5}.png`],
    ["a sibling folder sharing the data folder's prefix", `${DATA}-evil/canvases/wf-1/images/${MD5}.png`],
    ["a climb out of the workflow folder", `${DATA}/canvases/wf-1/images/../../../${MD5}.png`],
    ["a climb through the workflow id", `${DATA}/canvases/../images/x/${MD5}.png`],
    ["an invalid workflow id", `${DATA}/canvases/wf-1a/images/${MD5}.png`],
    ["a workflow id without digits", `${DATA}/canvases/wf-/images/${MD5}.png`],
    ["the folder of another kind", `${DATA}/canvases/wf-1/videos/${MD5}.png`],
    ["a file named after another MD5", `${DATA}/canvases/wf-1/images/${"f".repeat(32)}.png`],
    ["a file without extension", `${DATA}/canvases/wf-1/images/${MD5}`],
    ["a deeper path", `${DATA}/canvases/wf-1/images/sub/${MD5}.png`],
    ["an extension with a separator", `${DATA}/canvases/wf-1/images/${MD5}.png\\..\\x`],
    ["mixed separators", `${DATA}/canvases\\wf-1\\images\\${MD5}.png`],
    ["a node whose reference is no MD5", `${DATA}/canvases/wf-1/images/x.png`, { kind: "image", md5: "x" }],
  ])("refuses %s", (_case, path, file = image) => {
    expect(isStoredFilePath(path, DATA, file)).toBe(false);
  });

  it("refuses everything when the data folder is the file system's root", () => {
    expect(isStoredFilePath(`/canvases/wf-1/images/${MD5}.png`, "/", image)).toBe(false);
  });
});
