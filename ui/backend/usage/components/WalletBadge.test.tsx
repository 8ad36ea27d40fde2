// @vitest-environment happy-dom
import { backendTestBed } from "../../../test/fakeBackend";

const WF = "wf-1";
const bed = backendTestBed();

async function canvasBadges(stored: Record<string, unknown> = {}, count = 1) {
  const { bridge, api, stores } = await bed.open(stored);
  bridge.answer("open_login_window", null);
  await api.backendStartSteps.watchTokens();
  api.watchCallStats();
  const testing = await import("@testing-library/react");
  testing.render(
    <>
      {Array.from({ length: count }, (_, index) => (
        <api.WalletBadge key={index} workflowId={WF} />
      ))}
    </>,
  );
  const settle = () => testing.act(() => vi.advanceTimersByTimeAsync(0));
  await settle();
  const { screen, fireEvent } = testing;
  const badges = () => [...document.querySelectorAll<HTMLElement>(".wallet-badge")];
  return {
    api,
    stores,
    bridge,
    screen,
    fireEvent,
    settle,
    badges,
    async openMenu(index = 0) {
      fireEvent.click(badges()[index]!);
      await settle();
    },
    menu: () => screen.queryByLabelText("电量统计菜单"),
  };
}

afterEach(async () => (await import("@testing-library/react")).cleanup());

const settingsWith = (metric: string, days: number) => ({
  settings: { canvas: { powerChartMetricByWorkflow: { [WF]: metric }, powerChartDaysByWorkflow: { [WF]: days } } },
});

describe("the wallet badge and menu", () => {
  it("energy: … while the balance is unknown", async () => {
    const page = await canvasBadges();
    expect(page.badges()[0]!.getAttribute("aria-label")).toBe("电量 …");
  });

  it("calls: today's count, following new calls", async () => {
    const page = await canvasBadges(settingsWith("calls", 7));
    expect(page.badges()[0]!.textContent).toBe("📊0");
    page.api.recordCall();
    await page.settle();
    expect(page.badges()[0]!.getAttribute("aria-label")).toBe("调用量 1");
  });

  it("switching the metric in one menu switches every badge of the page at once and stores it", async () => {
    const page = await canvasBadges({}, 2);
    await page.openMenu(0);
    page.fireEvent.click(page.screen.getByRole("button", { name: "电量 ▾" }));
    page.fireEvent.click(page.screen.getByRole("option", { name: "调用量" }));
    await page.settle();
    expect(page.badges().map((badge) => badge.textContent)).toEqual(["📊0", "📊0"]);
    expect(page.stores.getSettings().canvas.powerChartMetricByWorkflow).toEqual({ [WF]: "calls" });
    expect(page.screen.getByRole("button", { name: "近 7 日调用量" })).toBeTruthy();
  });

  it("logged out: the energy chart offers 登录, which closes the menu and opens the login window", async () => {
    const page = await canvasBadges();
    await page.openMenu();
    page.fireEvent.click(page.screen.getByRole("button", { name: "登录" }));
    await page.settle();
    expect(page.bridge.callsOf("open_login_window")).toHaveLength(1);
    expect(page.menu()).toBeNull();
  });

  it("logged out: the calls chart of 30 days still draws its 30 bars", async () => {
    const page = await canvasBadges(settingsWith("calls", 30));
    await page.openMenu();
    expect(page.menu()!.querySelectorAll(".bar-chart__bar")).toHaveLength(30);
  });

  it("a failed consumption request leaves the body at …", async () => {
    bed.backend.on("GET", "/api/wallet/consume/daily", { status: 500, body: {} });
    const page = await canvasBadges({ "auth-token": "tok" });
    await page.openMenu();
    expect(page.menu()!.querySelector(".wallet-menu__body")!.textContent).toBe("…");
    expect(bed.backend.requestsTo("/api/wallet/consume/daily")[0]!.path).toBe("/api/wallet/consume/daily?days=7");
  });

  it.each([
    ["7 days of 1,000 answered", 7, "/api/wallet/consume/daily", Array.from({ length: 1_000 }, (_, i) => ({ date: new Date(Date.UTC(2025, 0, 1 + i)).toISOString().slice(0, 10), net: i })), 7, 999],
    // Each hour's 41 or 42 entries summed: hour 23 holds 23, 47, … 983.
    ["today's 24 hours of 1,000 answered", 1, "/api/wallet/consume/hourly", Array.from({ length: 1_000 }, (_, i) => ({ hour: i % 24, net: i })), 24, 20_623],
    ["today's hours, those outside 0 to 23 left out", 1, "/api/wallet/consume/hourly", [{ hour: 24, net: 50 }, { hour: -1, net: 50 }, { hour: 2.5, net: 50 }, { hour: 3, net: 4 }], 1, 4],
  ])("an answer longer than the chart: %s", async (_case, days, path, answer, bars, last) => {
    bed.backend.on("GET", path, { body: answer });
    const page = await canvasBadges({ "auth-token": "tok", ...settingsWith("energy", days) });
    await page.openMenu();
    const tips = [...page.menu()!.querySelectorAll(".bar-chart__slot")].map((slot) => slot.getAttribute("title"));
    expect(tips).toHaveLength(bars);
    expect(tips.at(-1)).toMatch(new RegExp(`  ${last}$`));
  });

  it.each([
    ["one hour told 23 times: one bar of their sum", 1, "/api/wallet/consume/hourly", Array.from({ length: 23 }, () => ({ hour: 5, net: 2 })), ["05:00  46"]],
    ["hours out of order: in their order", 1, "/api/wallet/consume/hourly", [{ hour: 9, net: 1 }, { hour: 3, net: 2 }, { hour: 9, net: -3 }], ["03:00  2", "09:00  -2"]],
    ["a date told twice: one bar where it first came", 7, "/api/wallet/consume/daily", [{ date: "2027-01-14", net: 2 }, { date: "2027-01-15", net: 1 }, { date: "2027-01-14", net: 3 }], ["2027-01-14  5", "2027-01-15  1"]],
    ["parts past the largest number: the largest", 1, "/api/wallet/consume/hourly", [{ hour: 1, net: 1.7e308 }, { hour: 1, net: 1.7e308 }, { hour: 2, net: 1 }], [`01:00  ${Number.MAX_VALUE}`, "02:00  1"]],
  ])("an answer that repeats a key: %s", async (_case, days, path, answer, tips) => {
    bed.backend.on("GET", path, { body: answer });
    const page = await canvasBadges({ "auth-token": "tok", ...settingsWith("energy", days) });
    await page.openMenu();
    expect([...page.menu()!.querySelectorAll(".bar-chart__slot")].map((slot) => slot.getAttribute("title"))).toEqual(tips);
  });

  it("the title cycles 1, 7, 30 days; an answer for an earlier choice is dropped", async () => {
    const answers: ((reply: { body: unknown }) => void)[] = [];
    bed.backend
      .on("GET", "/api/wallet/consume/hourly", () => new Promise((resolve) => answers.push(resolve)))
      .on("GET", "/api/wallet/consume/daily", { body: [{ date: "2027-01-14", net: -3 }, { date: "2027-01-15", net: 6 }] });
    const page = await canvasBadges({ "auth-token": "tok", ...settingsWith("energy", 30) });
    await page.openMenu();
    page.fireEvent.click(page.screen.getByRole("button", { name: "近 30 日消耗" }));
    await page.settle();
    // The previous chart stays until the new figures arrive.
    expect(page.menu()!.querySelectorAll(".bar-chart__bar")).toHaveLength(2);
    page.fireEvent.click(page.screen.getByRole("button", { name: "近 1 日消耗" }));
    await page.settle();
    answers[0]!({ body: [{ hour: 3, net: 9 }] });
    await page.settle();
    expect(page.stores.getSettings().canvas.powerChartDaysByWorkflow).toEqual({ [WF]: 7 });
    expect([...page.menu()!.querySelectorAll(".bar-chart__label")].map((label) => label.textContent)).toEqual(["14", "15"]);
    expect([...page.menu()!.querySelectorAll(".bar-chart__value")].map((value) => value.textContent)).toEqual(["-3", "6"]);
  });
});
