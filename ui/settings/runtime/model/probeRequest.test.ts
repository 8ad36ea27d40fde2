import { CustomModelError } from "@/backend";
import { RuntimeMessage } from "./messages";
import { fillRequest } from "./probeRequest";
import { REQUEST_BOUNDS, type DescribedRequest } from "./sandboxProtocol";

const MiB = 1024 * 1024;
const tooLarge = new CustomModelError(RuntimeMessage.REQUEST_TOO_LARGE);

/** A Map that counts the placeholders looked up. */
class CountingTexts extends Map<string, string> {
  lookups = 0;
  override get(key: string): string | undefined {
    this.lookups++;
    return super.get(key);
  }
}

describe("a request's placeholders filled beyond the request's bound", () => {
  const many = (count: number) => "{{d}}".repeat(count);

  it.each<[string, DescribedRequest]>([
    ["in the url", { url: `https://a.test/${many(100)}`, headers: [] }],
    ["in a header", { url: "https://a.test", headers: [["X", many(100)]] }],
    ["in a header's list", { url: "https://a.test", headers: [["X", Array(100).fill("{{d}}")]] }],
    ["in a text body", { url: "https://a.test", headers: [], body: many(100) }],
    ["across the body's fields", { url: "https://a.test", headers: [], body: { a: many(9), b: [many(91)] } }],
  ])("fail %s, the filling stopped at the bound", (_case, described) => {
    const texts = new CountingTexts([["d", "x".repeat(MiB)]]);
    expect(() => fillRequest(described, texts)).toThrow(tooLarge);
    expect(texts.lookups).toBeLessThanOrEqual(REQUEST_BOUNDS.answerChars / MiB + 1);
  });

  it("fail when the body's JSON form passes it, though its texts do not", () => {
    // Every quote is escaped in JSON.
    const texts = new Map([["d", '"'.repeat(100)]]);
    expect(() => fillRequest({ url: "u", headers: [], body: [many(9)] }, texts, 1_000)).toThrow(tooLarge);
  });

  it("are sent up to the bound, counting the url, method, header names and values and body", () => {
    const texts = new Map([["d", "x".repeat(8)]]);
    const bound = 1 + 3 + 1 + 8 + 8;
    const { request } = fillRequest({ url: "u", headers: [["X", "{{d}}"]], body: "{{d}}" }, texts, bound);
    expect(request).toEqual({ url: "u", method: "GET", headers: [{ name: "X", value: "xxxxxxxx" }], body: "xxxxxxxx" });
    expect(() => fillRequest({ url: "uu", headers: [["X", "{{d}}"]], body: "{{d}}" }, texts, bound)).toThrow(tooLarge);
  });
});
