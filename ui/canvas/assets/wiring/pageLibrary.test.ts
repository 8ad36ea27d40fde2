import { pageLibraryServices } from "./pageLibrary";

describe("the page's shown kind per workflow", () => {
  it("starts at images, and a change for one workflow leaves the others", () => {
    const { kindOf, setKindOf } = pageLibraryServices;
    expect(kindOf("wf-1")).toBe("image");
    setKindOf("wf-1", "audio");
    setKindOf("wf-2", "video");
    expect([kindOf("wf-1"), kindOf("wf-2"), kindOf("wf-3")]).toEqual(["audio", "video", "image"]);
  });
});
