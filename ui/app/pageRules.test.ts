// @vitest-environment happy-dom
import { isReloadKey } from "./pageRules";

describe("reload keys", () => {
  it.each([
    [{ key: "F5" }, true],
    [{ key: "r", ctrlKey: true }, true],
    [{ key: "R", ctrlKey: true, shiftKey: true }, true],
    [{ key: "r", metaKey: true }, true],
    [{ key: "r" }, false],
    [{ key: "F6" }, false],
  ])("%j is swallowed: %s", (init, swallowed) => {
    expect(isReloadKey(new KeyboardEvent("keydown", init))).toBe(swallowed);
  });
});
