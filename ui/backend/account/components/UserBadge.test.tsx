// @vitest-environment happy-dom
import { backendTestBed, openBackendWindow } from "../../../test/fakeBackend";

const APP = "parvel2-store.json";
const OPEN_LOGIN = "open_login_window";
const ME = { nickname: "小明", email: "m@x.cn", username: "ming", phone: null };

const bed = backendTestBed();

async function homeBadge(stored: Record<string, unknown> = {}) {
  const { bridge, api } = await bed.open(stored);
  bridge.answer(OPEN_LOGIN, null);
  await api.backendStartSteps.watchTokens();
  const testing = await import("@testing-library/react");
  testing.render(<api.UserBadge />);
  const settle = () => testing.act(() => vi.advanceTimersByTimeAsync(0));
  await settle();
  const { screen, fireEvent } = testing;
  return {
    api,
    bridge,
    screen,
    fireEvent,
    settle,
    loginWindowOpened: () => bridge.callsOf(OPEN_LOGIN).length,
    async openMenu(name = ME.nickname) {
      fireEvent.mouseEnter(screen.getByText(name));
      await settle();
    },
    async press(name: string) {
      fireEvent.click(screen.getByRole("menuitem", { name }));
      await settle();
    },
    field: (label: string) => screen.getByLabelText(label) as HTMLInputElement,
    async save() {
      fireEvent.click(screen.getByRole("button", { name: "保存" }));
      await settle();
    },
  };
}

afterEach(async () => (await import("@testing-library/react")).cleanup());

describe("the user badge", () => {
  it("logged out: shows 未登录, which opens the login window on a click, Enter or Space", async () => {
    const badge = await homeBadge();
    const guest = badge.screen.getByRole("button", { name: "未登录" });
    badge.fireEvent.click(guest);
    badge.fireEvent.keyDown(guest, { key: "Enter" });
    badge.fireEvent.keyDown(guest, { key: " " });
    badge.fireEvent.keyDown(guest, { key: "a" });
    expect(badge.loginWindowOpened()).toBe(3);
  });

  it("shows the user as soon as another window logs in, without a reload", async () => {
    bed.backend.on("GET", "/api/auth/me", { body: ME });
    const badge = await homeBadge();
    const loginWindow = await openBackendWindow(bed.bus, bed.backend, "login-window");
    loginWindow.api.setUserToken("tok-1");
    await badge.settle();
    await loginWindow.stores.flushStores();
    await badge.settle();
    expect(badge.screen.getByText("小明")).toBeTruthy();
  });

  it("menu: header, wallet figures, and 退出登录 with the network down still logs out and opens the login window", async () => {
    bed.backend.on("GET", "/api/auth/me", { body: ME }).on("GET", "/api/wallet", { body: { balance: 88 } });
    const badge = await homeBadge({ "auth-token": "tok-1" });
    await badge.openMenu();
    const menu = badge.screen.getByRole("menu");
    expect(menu.querySelector(".user-menu__head")!.textContent).toBe("小小明ming");
    expect(menu.textContent).toContain("🔋88");
    expect(menu.textContent).toContain("⚡-0");

    bed.backend.on("GET", "/api/auth/me", { fail: "offline" });
    await badge.press("退出登录");
    badge.fireEvent.click(badge.screen.getByRole("button", { name: "退出登录" }));
    await badge.settle();
    expect(bed.bus.savedFile(APP)).not.toHaveProperty("auth-token");
    expect(badge.loginWindowOpened()).toBe(1);
    expect(badge.screen.getByRole("button", { name: "未登录" })).toBeTruthy();
  });

  it("menu: the wallet figures read — when the wallet request fails", async () => {
    bed.backend.on("GET", "/api/auth/me", { body: { email: "m@x.cn" } }).on("GET", "/api/wallet", { status: 500, body: {} });
    const badge = await homeBadge({ "auth-token": "tok-1" });
    await badge.openMenu("m@x.cn");
    const menu = badge.screen.getByRole("menu");
    expect(menu.querySelector(".user-menu__head")!.textContent).toBe("mm@x.cn—");
    expect([...menu.querySelectorAll(".wallet-figures__value")].map((figure) => figure.textContent)).toEqual(["—", "—"]);
  });

  it("a name of 100,000 characters: the badge and the menu draw only its start", async () => {
    const nickname = "🐼" + "很长的昵称".repeat(20_000);
    const username = "u".repeat(100_000);
    bed.backend.on("GET", "/api/auth/me", { body: { ...ME, nickname, username } }).on("GET", "/api/wallet", { body: { balance: 1 } });
    const badge = await homeBadge({ "auth-token": "tok-1" });
    const shown = document.querySelector(".user-badge")!;
    badge.fireEvent.mouseEnter(shown);
    await badge.settle();
    const menu = badge.screen.getByRole("menu");
    const drawn: [Element, string][] = [[shown, nickname], [menu.querySelector(".user-menu__name")!, nickname], [menu.querySelector(".user-menu__username")!, username]];
    for (const [element, whole] of drawn) {
      const text = element.textContent!;
      expect(text.length).toBeLessThanOrEqual(100);
      expect(whole.startsWith(text.slice(0, -1)) && text.endsWith("…")).toBe(true);
    }
    expect(menu.querySelector(".user-menu__initial")!.textContent).toBe("🐼");
  });

  it.each([
    ["a text", { balance: "88", todayConsume: 3 }, ["—", "⚡-3"]],
    ["missing", { todayConsume: 3 }, ["—", "⚡-3"]],
    ["null, with no consumption either", { balance: null }, ["—", "⚡-0"]],
  ])("menu: a balance that is %s reads —, not a balance of 0", async (_case, wallet, figures) => {
    bed.backend.on("GET", "/api/auth/me", { body: ME }).on("GET", "/api/wallet", { body: wallet });
    const badge = await homeBadge({ "auth-token": "tok-1" });
    await badge.openMenu();
    const shown = [...badge.screen.getByRole("menu").querySelectorAll(".wallet-figures__value")].map((figure) => figure.textContent);
    expect(shown).toEqual(figures);
  });

  it("profile: empty nickname and phone are sent as null, then the user loads again", async () => {
    bed.backend.on("GET", "/api/auth/me", { body: ME }).on("PUT", "/api/users/me", { body: {} });
    const badge = await homeBadge({ "auth-token": "tok-1" });
    await badge.openMenu();
    await badge.press("编辑资料");
    expect(badge.field("邮箱").readOnly).toBe(true);
    badge.fireEvent.change(badge.field("昵称"), { target: { value: "   " } });
    badge.fireEvent.change(badge.field("手机号"), { target: { value: " 138 " } });
    await badge.save();
    expect(JSON.parse(bed.backend.requestsTo("/api/users/me")[0]!.body!)).toEqual({ nickname: null, phone: "138" });
    expect(bed.backend.requestsTo("/api/auth/me")).toHaveLength(2);
    expect(badge.screen.queryByRole("dialog")).toBeNull();
  });

  it.each([
    ["a blank new password: an error, no request", "", "   ", null, "请输入新密码"],
    ["no current password: sent as null", "", "new-pass", { newPassword: "new-pass", currentPassword: null }, null],
    ["both as typed", " old ", " new ", { newPassword: " new ", currentPassword: " old " }, null],
  ])("password: %s", async (_case, current, next, sent, error) => {
    bed.backend.on("GET", "/api/auth/me", { body: ME }).on("PUT", "/api/users/me/password", { body: {} });
    const badge = await homeBadge({ "auth-token": "tok-1" });
    await badge.openMenu();
    await badge.press("改密码");
    badge.fireEvent.change(badge.field("当前密码"), { target: { value: current } });
    badge.fireEvent.change(badge.field("新密码"), { target: { value: next } });
    await badge.save();
    const requests = bed.backend.requestsTo("/api/users/me/password");
    expect(requests.map((request) => JSON.parse(request.body!))).toEqual(sent ? [sent] : []);
    expect(badge.screen.queryByRole("alert")?.textContent ?? null).toBe(error);
    expect(badge.screen.queryByRole("dialog") !== null).toBe(error !== null);
  });

  it("a refused profile change shows the backend's message in the dialog", async () => {
    bed.backend.on("GET", "/api/auth/me", { body: ME }).on("PUT", "/api/users/me", { status: 400, body: { message: "昵称格式不正确" } });
    const badge = await homeBadge({ "auth-token": "tok-1" });
    await badge.openMenu();
    await badge.press("编辑资料");
    await badge.save();
    expect(badge.screen.getByRole("alert").textContent).toBe("昵称格式不正确");
    expect(badge.screen.getByRole("dialog")).toBeTruthy();
  });
});
