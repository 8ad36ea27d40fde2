import { edgeId, freshId } from "./ids";

const uuid = () => "ABCDEF01-2345-6789-abcd-ef0123456789";

describe("ids", () => {
  it.each([
    ["image", "image-abcdef0123456"],
    ["My Type!", "mytype-abcdef0123456"],
    ["averyveryverylongtypename", "averyveryverylon-abcdef0123456"],
    ["", "abcdef0123456"],
    ["!!!", "abcdef0123456"],
  ])("a fresh id of type %j is %j", (type, expected) => {
    expect(freshId(type, uuid)).toBe(expected);
  });

  it("names both ends in an edge id, followed by 13 random digits", () => {
    expect(edgeId("text-a", "image-b", uuid)).toBe("e-text-a-image-b-abcdef0123456");
    expect(edgeId("a", "b")).toMatch(/^e-a-b-[0-9a-f]{13}$/);
  });
});
