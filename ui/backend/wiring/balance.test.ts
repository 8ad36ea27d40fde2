// @vitest-environment happy-dom
import { backendTestBed } from "../../test/fakeBackend";

const bed = backendTestBed();
let nextBalance: number;

beforeEach(() => {
  nextBalance = 100;
  bed.backend.on("GET", "/api/wallet", () => ({ body: { balance: nextBalance++, todayConsume: 0 } }));
});

async function page(stored: Record<string, unknown> = { "auth-token": "u-1" }) {
  const { api } = await bed.open(stored);
  await api.watchTokenKeys();
  return api;
}

const walletRequests = () => bed.backend.requestsTo("/api/wallet");

describe("balance", () => {
  it("is fetched by its first display only, and at most once in 5 s for one token", async () => {
    const api = await page();
    await vi.advanceTimersByTimeAsync(0);
    expect(walletRequests()).toHaveLength(0);
    const shown: (number | null)[] = [];
    api.onBalanceChange((balance) => shown.push(balance));
    api.onBalanceChange(() => {});
    await vi.advanceTimersByTimeAsync(0);
    await api.refreshBalance();
    expect(walletRequests()).toHaveLength(1);
    expect(shown).toEqual([100]);

    await vi.advanceTimersByTimeAsync(5000);
    await api.refreshBalance();
    expect(walletRequests()).toHaveLength(2);
    await api.refreshBalance(true);
    expect(walletRequests()).toHaveLength(3);
  });

  it("shows unknown at once on a token change and fetches for the new token", async () => {
    const api = await page();
    const shown: (number | null)[] = [];
    api.onBalanceChange((balance) => shown.push(balance));
    await vi.advanceTimersByTimeAsync(0);
    api.setUserToken("u-2");
    expect(api.getBalance()).toBeNull();
    await vi.advanceTimersByTimeAsync(0);
    expect(shown).toEqual([100, null, 101]);
    expect(walletRequests().at(-1)!.headers.get("Authorization")).toBe("Bearer u-2");
  });

  it("never takes an answer older than the latest fetch, nor one for a user who left", async () => {
    const answers: ((balance: number) => void)[] = [];
    bed.backend.on("GET", "/api/wallet", () => new Promise((resolve) => answers.push((balance) => resolve({ body: { balance } }))));
    const api = await page();
    api.onBalanceChange(() => {});
    await vi.advanceTimersByTimeAsync(0);
    api.setUserToken("u-2");
    await vi.advanceTimersByTimeAsync(0);
    answers[1]!(20);
    answers[0]!(10);
    await vi.advanceTimersByTimeAsync(0);
    expect(api.getBalance()).toBe(20);

    await vi.advanceTimersByTimeAsync(5000);
    void api.refreshBalance();
    await vi.advanceTimersByTimeAsync(0);
    await api.clearUserToken();
    answers[2]!(30);
    await vi.advanceTimersByTimeAsync(0);
    expect(api.getBalance()).toBeNull();
  });

  it("is fetched again when the push socket opens while it is unknown", async () => {
    bed.backend.on("GET", "/api/wallet", { status: 500, body: { message: "x" } });
    const api = await page();
    api.onBalanceChange(() => {});
    api.startPushSocket();
    await vi.advanceTimersByTimeAsync(0);
    expect(walletRequests()).toHaveLength(1);
    bed.backend.lastSocket()!.open();
    await vi.advanceTimersByTimeAsync(0);
    expect(walletRequests()).toHaveLength(2);
  });

  it.each<[string, (api: Awaited<ReturnType<typeof page>>) => void, number | null]>([
    ["a finite number", (api) => api.setBalance(7), 7],
    ["not a number", (api) => api.setBalance("7"), null],
    ["infinity", (api) => api.setBalance(Infinity), null],
    ["a wallet", (api) => api.setBalanceFromWallet({ balance: 9 }), 9],
    ["a wallet without a balance", (api) => api.setBalanceFromWallet({ todayConsume: 3 }), null],
  ])("takes %s", async (_what, write, expected) => {
    const api = await page({});
    write(api);
    expect(api.getBalance()).toBe(expected);
  });
});
