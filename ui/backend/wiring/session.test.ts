// @vitest-environment happy-dom
import { backendTestBed, openBackendWindow } from "../../test/fakeBackend";

const APP = "parvel2-store.json";
const TOKEN_INVALID = { status: 401, body: { message: "登录已失效", code: 40101 } };

const bed = backendTestBed();

async function page(stored: Record<string, unknown> = {}, label = "main") {
  const opened = await bed.open(stored, label);
  await opened.api.backendStartSteps.watchTokens();
  return opened;
}

describe("token snapshot", () => {
  it("changes, and tells its subscribers, only when a token differs", async () => {
    const { api } = await page({ "auth-token": "a" });
    const heard = vi.fn();
    api.onTokensChange(heard);
    const before = api.getTokens();
    api.setUserToken("a");
    expect(api.getTokens()).toBe(before);
    api.setUserToken("b");
    expect(api.getTokens()).toEqual({ userToken: "b", guestToken: null });
    await api.clearUserToken();
    expect(heard.mock.calls.map(([tokens]) => tokens.userToken)).toEqual(["b", null]);
    expect(bed.bus.savedFile(APP)).not.toHaveProperty("auth-token");
  });

  it("follows another window's login and logout", async () => {
    const main = await page();
    const other = await openBackendWindow(bed.bus, bed.backend, "wf-1");
    await other.api.watchTokenKeys();
    main.api.setUserToken("u-1");
    await vi.advanceTimersByTimeAsync(600);
    expect(other.api.getTokens().userToken).toBe("u-1");
    await main.api.clearUserToken();
    expect(other.api.getTokens().userToken).toBeNull();
  });
});

describe("token errors", () => {
  it("a refused user token logs out, unless the user logged in again meanwhile", async () => {
    let answer: (reply: typeof TOKEN_INVALID) => void = () => {};
    bed.backend.on("GET", "/api/wallet", () => new Promise((resolve) => (answer = resolve)));
    const { api } = await page({ "auth-token": "A" });

    const late = api.apiRequest("/api/wallet").catch(() => {});
    await vi.advanceTimersByTimeAsync(0);
    api.setUserToken("B");
    answer(TOKEN_INVALID);
    await late;
    await vi.advanceTimersByTimeAsync(0);
    expect(api.getTokens().userToken).toBe("B");

    const current = api.apiRequest("/api/wallet").catch(() => {});
    await vi.advanceTimersByTimeAsync(0);
    answer(TOKEN_INVALID);
    await current;
    await vi.advanceTimersByTimeAsync(0);
    expect(api.getTokens().userToken).toBeNull();
  });

  it.each([
    ["40101 replaces the guest token", 40101, "guest-2"],
    ["40102 leaves it", 40102, "guest-1"],
  ])("without a user token, %s", async (_what, code, guestAfter) => {
    bed.backend.on("GET", "/api/models", { status: 401, body: { message: "x", code } });
    bed.backend.on("POST", "/api/auth/guest", { body: { token: "guest-2" } });
    const { api } = await page({ "guest-token": "guest-1" });
    await api.apiRequest("/api/models").catch(() => {});
    await vi.advanceTimersByTimeAsync(0);
    expect(api.getTokens().guestToken).toBe(guestAfter);
    if (code === 40101) expect(bed.bus.savedValue(APP, "guest-token")).toBe("guest-2");
  });
});

describe("guest session", () => {
  const guestTries = () => bed.backend.requestsTo("/api/auth/guest").length;

  it("stores the token it gets and writes the file at once; callers meanwhile share one request", async () => {
    bed.backend.on("POST", "/api/auth/guest", async () => ({ body: { token: "g-1" } }));
    const { api } = await page();
    await Promise.all([api.startGuestSession(), api.startGuestSession()]);
    expect(guestTries()).toBe(1);
    expect(api.getTokens().guestToken).toBe("g-1");
    expect(bed.bus.savedValue(APP, "guest-token")).toBe("g-1");
    expect(bed.backend.requests[0]!.headers.has("Authorization")).toBe(false);
  });

  it("retries an unreachable backend after 3, 6, 12, 24, 48 and then every 60 s; coming online tries at once", async () => {
    bed.backend.on("POST", "/api/auth/guest", { fail: "offline" });
    const { api } = await page();
    await api.startGuestSession();
    const triesAt: number[] = [];
    for (let second = 1; second <= 213; second++) {
      const before = guestTries();
      await vi.advanceTimersByTimeAsync(1000);
      if (guestTries() > before) triesAt.push(second);
    }
    expect(triesAt).toEqual([3, 9, 21, 45, 93, 153, 213]);

    window.dispatchEvent(new Event("online"));
    await vi.advanceTimersByTimeAsync(0);
    expect(guestTries()).toBe(9);
    await vi.advanceTimersByTimeAsync(3000);
    expect(guestTries()).toBe(10);
  });

  it.each([
    ["an answer without a token", { body: {} }],
    ["an error status", { status: 500, body: { message: "x" } }],
    ["no answer within 10 s", "hang" as const],
  ])("counts %s as a failure", async (_what, reply) => {
    bed.backend.on("POST", "/api/auth/guest", reply);
    const { api } = await page();
    void api.startGuestSession();
    await vi.advanceTimersByTimeAsync(reply === "hang" ? 10_000 : 0);
    expect(api.getTokens().guestToken).toBeNull();
    await vi.advanceTimersByTimeAsync(2_999);
    expect(guestTries()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(guestTries()).toBe(2);
  });

  it("a page that never started the session does not retry a failed replacement", async () => {
    bed.backend.on("GET", "/api/models", TOKEN_INVALID);
    bed.backend.on("POST", "/api/auth/guest", { fail: "offline" });
    const { api } = await page({ "guest-token": "guest-1" }, "wf-1");
    await api.apiRequest("/api/models").catch(() => {});
    await vi.advanceTimersByTimeAsync(120_000);
    expect(guestTries()).toBe(1);
    expect(api.getTokens().guestToken).toBeNull();
  });
});
