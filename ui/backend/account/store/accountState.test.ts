import type { UserProfile } from "../model/profile";
import { createAccountState } from "./accountState";

/** Token and user answers that the test settles in the order it likes. */
function sources(token: string | null) {
  const pending: { token: string | null; answer: (user: UserProfile | null) => void }[] = [];
  const current = { token };
  const state = createAccountState({
    userToken: () => current.token,
    fetchUser: () => new Promise((resolve) => pending.push({ token: current.token, answer: resolve })),
  });
  return { state, current, pending, settle: () => new Promise((resolve) => setTimeout(resolve, 0)) };
}

describe("the account state", () => {
  it("never shows the user of an older load after two quick token changes", async () => {
    const s = sources("A");
    s.state.start();
    s.current.token = "B";
    s.state.tokensChanged();
    s.current.token = "C";
    s.state.tokensChanged();
    s.pending[2]!.answer({ nickname: "C 的用户" });
    s.pending[1]!.answer({ nickname: "B 的用户" });
    s.pending[0]!.answer({ nickname: "A 的用户" });
    await s.settle();
    expect(s.state.getSnapshot()).toEqual({ user: { nickname: "C 的用户" }, resolved: true, loading: false });
  });

  it("counts as resolved at once without a token, and not before the user loads with one", () => {
    const guest = sources(null);
    guest.state.start();
    expect(guest.state.getSnapshot().resolved).toBe(true);
    const user = sources("A");
    user.state.start();
    expect(user.state.getSnapshot().resolved).toBe(false);
  });

  it("after a failed load, tries again only for the same token while nothing loads", async () => {
    const s = sources("A");
    s.state.start();
    s.state.retryMissingUser();
    expect(s.pending).toHaveLength(1);
    s.pending[0]!.answer(null);
    await s.settle();
    expect(s.state.getSnapshot()).toMatchObject({ user: null, resolved: true });
    s.state.retryMissingUser();
    expect(s.pending).toHaveLength(2);
    s.pending[1]!.answer({ nickname: "n" });
    await s.settle();
    s.state.retryMissingUser();
    s.state.tokensChanged();
    expect(s.pending).toHaveLength(2);
  });
});
