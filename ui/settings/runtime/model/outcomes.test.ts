import { createOutcome, queryOutcome, type CustomQueryOutcome } from "./outcomes";

describe("what a create step yields", () => {
  it.each<[string, unknown, { taskId: string | null; urls: string[] }]>([
    ["an address as text", " https://r.test/a.png ", { taskId: null, urls: ["https://r.test/a.png"] }],
    ["a task id as text", " t-1 ", { taskId: "t-1", urls: [] }],
    ["a blank text", "  ", { taskId: null, urls: [] }],
    ["a numeric task id", { taskId: 12345 }, { taskId: "12345", urls: [] }],
    ["the first non-blank id field", { taskId: " ", task_id: "", id: " x-2 ", taskID: "y" }, { taskId: "x-2", urls: [] }],
    ["a list of results", ["DATA:image/png;base64,AA", { src: "http://r/b.png" }, "ftp://no", 5], { taskId: null, urls: ["DATA:image/png;base64,AA", "http://r/b.png"] }],
    ["addresses with a task id", { id: "t-3", images: [{ url: "https://r/c.png" }] }, { taskId: "t-3", urls: ["https://r/c.png"] }],
    ["nothing usable", 42, { taskId: null, urls: [] }],
  ])("from %s", (_case, extracted, expected) => {
    expect(createOutcome(extracted)).toEqual(expected);
  });

  it.each([
    // The first list field with addresses wins; an empty one is passed over.
    [{ urls: [], images: ["ftp://x"], resultUrls: ["https://r/1"], results: ["https://r/2"] }, ["https://r/1"]],
    // Without list fields the object is one result: its first present address field decides.
    [{ url: null, src: "data:text/plain,x", image: "https://r/3" }, []],
    [{ video: { audio: "data:audio/mp3;base64,AA" } }, ["data:audio/mp3;base64,AA"]],
  ])("finds the addresses of %j", (extracted, urls) => {
    expect(createOutcome(extracted).urls).toEqual(urls);
  });
});

describe("what a query step yields", () => {
  const outcome = (state: CustomQueryOutcome["state"], parts: Partial<CustomQueryOutcome> = {}) => ({
    state,
    progress: null,
    resultUrls: [],
    error: null,
    rawStatus: null,
    ...parts,
  });

  it.each<[string, unknown, CustomQueryOutcome]>([
    ["an address as text", "https://r/a.png", outcome("success", { resultUrls: ["https://r/a.png"] })],
    ["a success word as text", " Done ", outcome("success", { rawStatus: "Done" })],
    ["a failure word as text", "CANCELED", outcome("failed", { rawStatus: "CANCELED" })],
    ["a hyphenated word as text (only lower-cased)", "Timed-Out", outcome("pending", { rawStatus: "Timed-Out" })],
    ["a hyphenated status field (separators dropped)", { status: "Timed-Out" }, outcome("failed", { rawStatus: "Timed-Out" })],
    ["a list with addresses", ["https://r/1"], outcome("success", { resultUrls: ["https://r/1"] })],
    ["a list without addresses", ["x"], outcome("pending")],
    ["an over-full progress", { progress: 150, status: "running" }, outcome("pending", { progress: 100, rawStatus: "running" })],
    ["a progress given as text", { percent: "50", state: "queued" }, outcome("pending", { rawStatus: "queued" })],
    ["the first present progress field", { progress: null, percent: 42.6, phase: "run" }, outcome("pending", { progress: 43, rawStatus: "run" })],
    ["an error alone", { msg: " quota " }, outcome("failed", { error: "quota" })],
    ["an error beside an address", { error: "warn", urls: ["https://r/1"] }, outcome("success", { progress: 100, error: "warn", resultUrls: ["https://r/1"] })],
    ["success without addresses", { status: "succeeded" }, outcome("success", { progress: 100, rawStatus: "succeeded" })],
    ["a failure keeps its progress, drops addresses", { taskStatus: "FAIL", progress: 30, urls: ["https://r/1"], detail: "x" }, outcome("failed", { progress: 30, error: "x", rawStatus: "FAIL" })],
    ["a pending status keeps addresses", { status: "running", urls: ["https://r/1"] }, outcome("pending", { rawStatus: "running", resultUrls: ["https://r/1"] })],
    ["nothing usable", null, outcome("pending")],
  ])("from %s", (_case, extracted, expected) => {
    expect(queryOutcome(extracted)).toEqual(expected);
  });
});
