import { collectKeepMd5s } from "./keepList";

const A = "0123456789abcdef0123456789abcdef";
const B = "fedcba9876543210fedcba9876543210";

describe("collectKeepMd5s", () => {
  it.each([
    ["a capital hex text in an unrelated field", { data: { note: A.toUpperCase() } }, [A]],
    ["a media reference and a list of images", { image: { md5: A }, images: [{ md5: B }] }, [A, B]],
    ["the stem of a pasted node's source path", { __srcPath: `C:\\data\\images\\${A.toUpperCase()}.png` }, [A]],
    ["a source path stem cut at its first dot", { __srcPath: `/d/${B}.thumb.png` }, [B]],
    ["a source path that names no md5", { __srcPath: "/d/photo.png" }, []],
    ["texts of other lengths, hex-like numbers and non-hex letters", ["abc", A + "0", A.replace("a", "g"), 1234, true, null], []],
  ])("%s", (_name, value, expected) => {
    const keep = new Set<string>();
    collectKeepMd5s(value, keep);
    expect([...keep].sort()).toEqual([...expected].sort());
  });

  it("walks a deep document without recursion", () => {
    let deep: unknown = { md5: A };
    for (let i = 0; i < 50_000; i++) deep = [deep];
    const keep = new Set<string>();
    collectKeepMd5s(deep, keep);
    expect(keep).toEqual(new Set([A]));
  });
});
