import { textHead, textStart } from "./textHead";

describe("cutting a text at a bound of code units", () => {
  it.each([
    ["fits as it is", "镜头一", 12, "镜头一"],
    ["an emoji across the bound goes whole", "周末拍摄计划第三场夜景🎬", 12, "周末拍摄计划第三场夜景"],
    ["an emoji within the bound stays", "夜景🎬夜景", 4, "夜景🎬"],
    ["a flag is two characters of two units each", "中国🇨🇳", 4, "中国"],
    ["a family joined by zero-width joiners", "家👨‍👩‍👧", 6, "家"],
    ["a letter with its combining accent", "cafe\u0301s", 4, "caf"],
    ["a bound of none", "🎬", 0, ""],
  ])("%s", (_case, text, bound, start) => {
    expect(textStart(text, bound)).toBe(start);
    expect(textStart(text, bound).length).toBeLessThanOrEqual(bound);
  });

  it("puts the ellipsis within the bound and after a whole character", () => {
    expect(textHead("第三场夜景🎬🎬", 7)).toBe("第三场夜景…");
    expect(textHead("第三场夜景🎬🎬", 8)).toBe("第三场夜景🎬…");
    expect(textHead("夜景", 2)).toBe("夜景");
  });
});
