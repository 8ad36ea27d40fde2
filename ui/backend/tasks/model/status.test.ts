import { parseTaskStatus } from "./status";

describe("reading a task status", () => {
  it.each([
    ["a refund above 0", { id: "42", status: "refunded", refundAmount: 20 }, "failed", "生成失败，已退回 20 🔋"],
    ["a refund of 0", { id: "42", status: "REFUNDED", refundAmount: 0 }, "failed", "生成失败"],
    ["FAILED, which the service retries", { id: "42", status: "FAILED" }, "pending", null],
    ["success in any case", { id: "42", status: "Success" }, "success", null],
    ["no status", { id: "42" }, "pending", null],
  ])("%s", (_case, body, state, error) => {
    expect(parseTaskStatus(body)).toMatchObject({ state, error });
  });

  it.each([
    ["a blank id", { id: "  " }],
    ["no id", { status: "SUCCESS" }],
    ["an infinite id", { id: Number.POSITIVE_INFINITY }],
    ["no object", "42"],
  ])("is unreadable with %s", (_case, body) => {
    expect(parseTaskStatus(body)).toBeNull();
  });

  it("takes a numeric or padded id as text", () => {
    expect(parseTaskStatus({ id: 42 })?.id).toBe("42");
    expect(parseTaskStatus({ id: " 42 " })?.id).toBe("42");
  });

  it("keeps web addresses once, in order, and falls back to the single address", () => {
    const status = parseTaskStatus({
      id: "1",
      resultUrls: ["HTTPS://r/a.png", "ftp://r/b.png", "https://r/a.png", "HTTPS://r/a.png", "data:image/png;base64,AA", 5, "http://r/c"],
      resultUrl: "https://r/ignored.png",
    });
    expect(status?.resultUrls).toEqual(["HTTPS://r/a.png", "https://r/a.png", "http://r/c"]);
    expect(parseTaskStatus({ id: "1", resultUrls: ["x"], resultUrl: "https://r/one.png" })?.resultUrls).toEqual(["https://r/one.png"]);
  });

  it("sorts items by seq, numbering the unnumbered by position, with addresses of successes only", () => {
    const status = parseTaskStatus({
      id: "1",
      items: [
        { seq: 3, status: "SUCCESS", resultUrl: "https://r/3.png", progress: 100 },
        { status: "REFUNDED", resultUrl: "https://r/2.png" },
        "junk",
        { seq: 1, status: "RUNNING", resultUrl: "https://r/1.png", progress: 40 },
      ],
    });
    expect(status?.items).toEqual([
      { seq: 1, state: "pending", progress: 40, url: null },
      { seq: 2, state: "failed", progress: null, url: null },
      { seq: 3, state: "success", progress: 100, url: "https://r/3.png" },
    ]);
  });
});
