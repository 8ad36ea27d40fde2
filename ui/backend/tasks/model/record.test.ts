import { hasExpired, paramsForRecord, readTaskRecord, userIdOf } from "./record";

const NOW = 1_800_000_000_000;
const DAY = 86_400_000;
const minimal = { clientTaskId: "c1", workflowId: "wf", nodeId: "n", kind: "image", phase: "running" };

describe("task records", () => {
  it("fills what a stored record lacks", () => {
    expect(readTaskRecord(minimal, NOW)).toEqual({
      ...minimal,
      userId: "",
      model: "",
      params: {},
      createdAt: NOW,
      updatedAt: NOW,
      poll: { nextAt: 0, attempts: 0 },
      applied: false,
      ownerWindow: "main",
    });
  });

  it.each([
    ["an empty id", { ...minimal, clientTaskId: "" }],
    ["no node", { ...minimal, nodeId: undefined }],
    ["a text kind", { ...minimal, kind: "text" }],
    ["no phase", { ...minimal, phase: undefined }],
  ])("skips a record with %s", (_case, value) => {
    expect(readTaskRecord(value, NOW)).toBeNull();
  });

  it("reads the older single forms of results and a round's batch id", () => {
    const task = readTaskRecord(
      {
        ...minimal,
        resultUrl: "https://r/a.png",
        media: { md5: "m", ext: "png" },
        batchId: "b1",
        items: [{ state: "success", url: "https://r/a.png" }, { seq: 0, state: "weird" }, { seq: 0, state: "failed" }],
      },
      NOW,
    );
    expect(task).toMatchObject({ resultUrls: ["https://r/a.png"], media: [{ md5: "m", ext: "png" }], roundId: "b1" });
    expect(task?.items).toEqual([
      { seq: 0, state: "failed" },
      { seq: 1, state: "success", url: "https://r/a.png" },
    ]);
  });

  it("keeps reference lists out of the stored parameters", () => {
    expect(paramsForRecord({ prompt: "p", images: ["data:a", "data:b"], videos: ["v"], audios: [] })).toEqual({
      prompt: "p",
      images: "<2 张参考图>",
      videos: "<1 条参考视频>",
      audios: "<0 条参考音频>",
    });
  });

  it("names the user by the djb2 hash of the token", () => {
    expect(userIdOf("abc")).toBe("b885c8b");
    expect(userIdOf(null)).toBe("");
    // The hash wraps at 2^32 instead of growing.
    expect(userIdOf("x".repeat(64))).toMatch(/^[0-9a-f]{1,8}$/);
  });

  it.each([
    ["a failed record a day and a bit old", { phase: "failed", applied: true }, DAY + 1, true],
    ["a failed record of exactly a day", { phase: "failed", applied: true }, DAY, false],
    ["a paused record", { phase: "paused" }, DAY + 1, true],
    ["a running record", { phase: "running" }, 10 * DAY, false],
    ["a done record never written back", { phase: "done", applied: false }, 10 * DAY, false],
    ["a done record written back", { phase: "done", applied: true }, DAY + 1, true],
  ])("ages out %s", (_case, fields, age, expired) => {
    const task = readTaskRecord({ ...minimal, ...fields, updatedAt: NOW - age }, NOW)!;
    expect(hasExpired(task, NOW)).toBe(expired);
  });
});
