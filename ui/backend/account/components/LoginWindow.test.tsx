// @vitest-environment happy-dom
import { backendTestBed } from "../../../test/fakeBackend";
import type { FakeReply } from "../../../test/fakeBackend";
import { ERROR_TEXT_MAX_CHARS } from "@/widgets";

const APP = "parvel2-store.json";
const CLOSE = "plugin:window|close";
const LOGIN = "/api/auth/email-login";

const bed = backendTestBed();

async function loginPage() {
  const { bridge, api } = await bed.open({}, "login-window");
  bridge.answer(CLOSE, null);
  const testing = await import("@testing-library/react");
  testing.render(<api.LoginWindow />);
  const { fireEvent, screen, act } = testing;
  const field = (placeholder: string) => screen.getByPlaceholderText(placeholder) as HTMLInputElement;
  const submit = () => screen.getByRole("button", { name: /登录\/注册|登录中…/ }) as HTMLButtonElement;
  return {
    bridge,
    api,
    submit,
    fill(email: string, password: string, agree = true) {
      fireEvent.change(field("邮箱"), { target: { value: email } });
      fireEvent.change(field("密码"), { target: { value: password } });
      if (agree !== (screen.getByRole("checkbox") as HTMLInputElement).checked) fireEvent.click(screen.getByRole("checkbox"));
    },
    async send() {
      fireEvent.click(submit());
      await act(() => vi.advanceTimersByTimeAsync(0));
    },
    alert: () => screen.queryByRole("alert")?.textContent ?? null,
    closed: () => bridge.callsOf(CLOSE).length > 0,
  };
}

afterEach(async () => (await import("@testing-library/react")).cleanup());

describe("the login form", () => {
  it.each([
    ["everything filled in", "a@b.c", "pw", true, true],
    ["the check box unchecked", "a@b.c", "pw", false, false],
    ["an e-mail of blanks", "   ", "pw", true, false],
    ["no password", "a@b.c", "", true, false],
    ["a password of blanks", "a@b.c", "  ", true, true],
  ])("submit with %s", async (_case, email, password, agree, enabled) => {
    const page = await loginPage();
    page.fill(email, password, agree);
    expect(page.submit().disabled).toBe(!enabled);
  });

  it("sends the e-mail trimmed and the password as typed, stores the token and closes the window", async () => {
    bed.backend.on("POST", LOGIN, { body: { token: "tok-1" } });
    const page = await loginPage();
    page.fill("  user@example.com \t", " secret ");
    await page.send();
    const [request] = bed.backend.requestsTo(LOGIN);
    expect(JSON.parse(request!.body!)).toEqual({ email: "user@example.com", password: " secret " });
    expect(request!.headers.has("Authorization")).toBe(false);
    // On disk before the window closes, so the other windows know.
    expect(bed.bus.savedValue(APP, "auth-token")).toBe("tok-1");
    expect(page.closed()).toBe(true);
  });

  it.each<[string, FakeReply, string]>([
    ["a refusal", { status: 400, body: { message: "密码错误", code: 40000 } }, "密码错误"],
    ["no answer", { fail: "connection refused" }, "网络请求失败，请检查网络状态"],
    ["an answer without a token", { body: { token: "" } }, "后端没有返回 token"],
  ])("shows %s under the button and stays open for another try", async (_case, reply, message) => {
    bed.backend.on("POST", LOGIN, reply);
    const page = await loginPage();
    page.fill("a@b.c", "pw");
    await page.send();
    expect(page.alert()).toBe(message);
    expect(page.closed()).toBe(false);
    expect(page.submit().disabled).toBe(false);

    bed.backend.on("POST", LOGIN, { body: { token: "tok-2" } });
    await page.send();
    expect(page.alert()).toBeNull();
    expect(page.closed()).toBe(true);
  });

  it("shows only the start of a backend message of megabytes, and takes another try", async () => {
    const huge = "后端内部错误：" + "x".repeat(10_000_000);
    bed.backend.on("POST", LOGIN, { status: 500, body: { message: huge } });
    const page = await loginPage();
    page.fill("a@b.c", "pw");
    await page.send();
    const shown = page.alert()!;
    expect(shown.length).toBeLessThanOrEqual(ERROR_TEXT_MAX_CHARS);
    expect(shown).toMatch(/^后端内部错误：x+…$/);
    expect(page.submit().disabled).toBe(false);
  });

  it("sends one request for two quick presses, showing 登录中… meanwhile", async () => {
    let answer: (reply: FakeReply) => void = () => {};
    bed.backend.on("POST", LOGIN, () => new Promise<FakeReply>((resolve) => (answer = resolve)));
    const page = await loginPage();
    page.fill("a@b.c", "pw");
    const { fireEvent, act } = await import("@testing-library/react");
    const form = page.submit().closest("form")!;
    fireEvent.submit(form);
    fireEvent.submit(form);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(page.submit().textContent).toBe("登录中…");
    answer({ body: { token: "tok-4" } });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(bed.backend.requestsTo(LOGIN)).toHaveLength(1);
    expect(page.closed()).toBe(true);
  });

  it("stays open with the failure shown when the token cannot be written to the store", async () => {
    bed.backend.on("POST", LOGIN, { body: { token: "tok-3" } });
    const page = await loginPage();
    bed.bus.setFailing(APP, "set");
    page.fill("a@b.c", "pw");
    await page.send();
    expect(page.alert()).toMatch(/^登录成功，但登录状态未能保存：.*模拟的存储失败/);
    expect(page.alert()).not.toContain("tok-3");
    expect(page.closed()).toBe(false);
  });

  it("shows the password only while the eye button says so", async () => {
    const page = await loginPage();
    const { screen, fireEvent } = await import("@testing-library/react");
    const password = screen.getByPlaceholderText("密码") as HTMLInputElement;
    expect([password.type, password.autocomplete]).toEqual(["password", "off"]);
    fireEvent.click(screen.getByRole("button", { name: "显示密码" }));
    expect(password.type).toBe("text");
    fireEvent.click(screen.getByRole("button", { name: "隐藏密码" }));
    expect(password.type).toBe("password");
    expect(page.closed()).toBe(false);
  });
});
