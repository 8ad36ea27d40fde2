import { createDerivedMedia, DERIVE_LIMIT_MS } from "./derivedMedia";
import { createSlotLimiter } from "./model/slotLimiter";

/** A command whose calls the test answers by hand. */
function heldCommand() {
  const calls: { md5: string; answer: (v: string | null) => void; fail: (e: unknown) => void }[] = [];
  const command = vi.fn(
    (_wf: string, md5: string) =>
      new Promise<string | null>((answer, fail) => {
        calls.push({ md5, answer, fail });
      }),
  );
  return { calls, command };
}

const flush = () => vi.advanceTimersByTimeAsync(0);

describe("thumbnails and posters", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("share three slots first come first served, and a slot frees when its command ends", async () => {
    const thumbs = heldCommand();
    const posters = heldCommand();
    const derived = createDerivedMedia({ thumbnail: thumbs.command, poster: posters.command });
    const answers = ["a", "b", "c"].map((md5) => derived.thumbnail("wf", md5, "png"));
    void derived.poster("wf", "v1", "mp4");
    void derived.thumbnail("wf", "d", "png");
    await flush();
    expect(thumbs.calls.map((c) => c.md5)).toEqual(["a", "b", "c"]);
    expect(posters.calls).toEqual([]);

    thumbs.calls[1]!.answer("asset://b");
    await flush();
    expect(posters.calls.map((c) => c.md5)).toEqual(["v1"]);
    expect(thumbs.calls).toHaveLength(3);
    thumbs.calls[0]!.fail("broken image");
    await flush();
    expect(thumbs.calls.map((c) => c.md5)).toEqual(["a", "b", "c", "d"]);

    expect(await answers[1]).toBe("asset://b");
    expect(await answers[0]).toBeNull();
  });

  it("gives up after 20 s, freeing the slot although the command still runs", async () => {
    const thumbs = heldCommand();
    const derived = createDerivedMedia({ thumbnail: thumbs.command, poster: thumbs.command });
    const stuck = ["a", "b", "c"].map((md5) => derived.thumbnail("wf", md5, "png"));
    const waiting = derived.thumbnail("wf", "d", "png");
    await flush();
    await vi.advanceTimersByTimeAsync(DERIVE_LIMIT_MS - 1);
    expect(thumbs.calls).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(1);
    expect(await stuck[0]).toBeNull();
    expect(thumbs.calls.map((c) => c.md5)).toEqual(["a", "b", "c", "d"]);
    thumbs.calls[3]!.answer("asset://d");
    expect(await waiting).toBe("asset://d");
  });

  it("answers one request per file until it answers nothing, then tries again", async () => {
    const thumbs = heldCommand();
    const derived = createDerivedMedia({ thumbnail: thumbs.command, poster: thumbs.command });
    const first = derived.thumbnail("wf", "a", "png");
    expect(derived.thumbnail("wf", "a", "png")).toBe(first);
    await flush();
    thumbs.calls[0]!.answer(null);
    expect(await first).toBeNull();

    const second = derived.thumbnail("wf", "a", "png");
    expect(second).not.toBe(first);
    await flush();
    thumbs.calls[1]!.answer("asset://a");
    expect(await second).toBe("asset://a");
    expect(derived.thumbnail("wf", "a", "png")).toBe(second);
    expect(thumbs.calls).toHaveLength(2);
  });

  it("knows a thumbnail only once it has been answered, and never one that answered nothing", async () => {
    const thumbs = heldCommand();
    const posters = heldCommand();
    const derived = createDerivedMedia({ thumbnail: thumbs.command, poster: posters.command });
    void derived.thumbnail("wf", "a", "png");
    void derived.thumbnail("wf", "b", "png");
    void derived.poster("wf", "v", "mp4");
    await flush();
    expect(derived.knownThumbnail("wf", "a")).toBeUndefined();
    thumbs.calls[0]!.answer("asset://a");
    thumbs.calls[1]!.answer(null);
    posters.calls[0]!.answer("asset://v");
    await flush();
    expect(derived.knownThumbnail("wf", "a")).toBe("asset://a");
    expect(derived.knownThumbnail("other-wf", "a")).toBeUndefined();
    expect(derived.knownThumbnail("wf", "b")).toBeUndefined();
    expect(derived.knownThumbnail("wf", "v")).toBeUndefined();
  });

  it("keeps thumbnails and posters of the same file apart", async () => {
    const command = vi.fn(async (_wf: string, md5: string) => `asset://${md5}`);
    const derived = createDerivedMedia({ thumbnail: command, poster: command }, createSlotLimiter(3));
    await derived.thumbnail("wf", "a", "png");
    await derived.poster("wf", "a", "mp4");
    expect(command).toHaveBeenCalledTimes(2);
  });
});
