// @vitest-environment happy-dom
import { describe, expect, it, vi } from "vitest";
import { REFERENCE_PLACEHOLDERS, REFERENCE_SIZE_CAP, ReferenceTooLargeError } from "./model/referenceData";
import { readReferenceData, type ReferenceFile } from "./wiring/readReference";

const ABOVE_CAP = REFERENCE_SIZE_CAP + 1;

function answer(body: string, headers: Record<string, string> = {}, status = 200): Response {
  // Bytes, so that no type is implied.
  return new Response(new TextEncoder().encode(body), { status, headers });
}

const file = (extra: Partial<ReferenceFile> = {}): ReferenceFile => ({ label: "视频2", kind: "video", url: "asset://v.mp4", ...extra });

describe("reading a reference for a request", () => {
  it.each<[string, ReferenceFile, (() => Promise<Response>) | null, string]>([
    ["no stored file: the kind's placeholder", file({ url: null, kind: "image" }), null, REFERENCE_PLACEHOLDERS.image],
    ["a failed read: the placeholder", file({ kind: "audio" }), () => Promise.reject(new TypeError("offline")), "data:audio/mpeg;base64,"],
    ["a missing file answer: the placeholder", file(), () => Promise.resolve(answer("", {}, 404)), "data:video/mp4;base64,"],
    ["typed from the response", file({ kind: "image" }), () => Promise.resolve(answer("ab", { "content-type": "image/jpeg" })), "data:image/jpeg;base64,YWI="],
    ["untyped: the kind's type", file(), () => Promise.resolve(answer("ab")), "data:video/mp4;base64,YWI="],
    ["exactly the cap is read", file({ size: REFERENCE_SIZE_CAP }), () => Promise.resolve(answer("ab", { "content-length": String(REFERENCE_SIZE_CAP) })), "data:video/mp4;base64,YWI="],
  ])("%s", async (_name, given, fetcher, expected) => {
    const fetch = vi.fn(fetcher ?? (() => Promise.reject(new Error("not asked"))));
    expect(await readReferenceData(given, fetch)).toBe(expected);
    expect(fetch).toHaveBeenCalledTimes(fetcher ? 1 : 0);
  });

  it("a file recorded above the cap is refused by name without being fetched", async () => {
    const fetch = vi.fn();
    await expect(readReferenceData(file({ size: ABOVE_CAP }), fetch)).rejects.toThrow(ReferenceTooLargeError);
    await expect(readReferenceData(file({ size: ABOVE_CAP }), fetch)).rejects.toThrow("@视频2");
    expect(fetch).not.toHaveBeenCalled();
  });

  it("an answer announcing more than the cap is refused before its body is read", async () => {
    const response = answer("ab", { "content-length": String(ABOVE_CAP) });
    await expect(readReferenceData(file(), async () => response)).rejects.toThrow("@视频2");
    expect(response.bodyUsed).toBe(false);
  });

  it("an answer without a length is measured before it becomes text", async () => {
    const big = { ok: true, headers: new Headers(), blob: async () => ({ size: ABOVE_CAP, type: "" }) as Blob } as unknown as Response;
    await expect(readReferenceData(file(), async () => big)).rejects.toThrow(ReferenceTooLargeError);
  });
});
