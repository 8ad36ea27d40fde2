import { matchCandidates, findTokens, tokenMatcher, triggerBeforeCaret } from "./model/mentions";
import { rewritePromptForRequest } from "./model/promptRewrite";
import type { ReferenceItem } from "./model/references";

const item = (id: string, label: string, type: ReferenceItem["type"] = "image", title = ""): ReferenceItem => ({ id, label, type, title });
const twelveImages = Array.from({ length: 12 }, (_, i) => item(`n${i + 1}`, `图片${i + 1}`));

describe("tokens in a prompt", () => {
  it("takes the longest label, so @图片12 is the twelfth image", () => {
    const spans = findTokens("看 @图片12 和 @图片1", tokenMatcher(twelveImages));
    expect(spans.map((span) => [span.item.id, span.from, span.to])).toEqual([
      ["n12", 2, 7],
      ["n1", 10, 14],
    ]);
  });

  it("knows '#' labels only from hash items, and nothing without items", () => {
    const matcher = tokenMatcher([item("a", "图片1")], [item("h", "文本1", "text")]);
    expect(findTokens("#文本1 #图片1 @文本1 @图片1", matcher).map((span) => `${span.trigger}${span.item.id}`)).toEqual(["#h", "@a"]);
    expect(findTokens("@图片1", tokenMatcher([]))).toEqual([]);
  });

  it("reads labels holding pattern characters literally", () => {
    expect(findTokens("@a.b @axb", tokenMatcher([item("x", "a.b")])).map((span) => span.from)).toEqual([0]);
  });
});

describe("the trigger before the caret", () => {
  it.each([
    ["@图片", false, { trigger: "@", start: 0, query: "图片" }],
    ["说 @", false, { trigger: "@", start: 2, query: "" }],
    ["@图片 1", false, null],
    ["@图@片", false, { trigger: "@", start: 2, query: "片" }],
    ["#文本", false, null],
    ["@a #文本", true, { trigger: "#", start: 3, query: "文本" }],
    ["#a @b", true, { trigger: "@", start: 3, query: "b" }],
    ["@a#b", true, { trigger: "#", start: 2, query: "b" }],
    ["没有", true, null],
  ] as const)("%j (hash %s)", (text, hash, expected) => {
    expect(triggerBeforeCaret(text, hash)).toEqual(expected);
  });
});

describe("candidates for a query", () => {
  const videoPanel = [
    item("i1", "图片1", "image", "封面"),
    item("v1", "视频1", "video", "片头 2"),
    item("v2", "视频2", "video", "结尾"),
    item("v3", "视频3", "video", "第2段"),
    item("a1", "音频1", "audio", "BGM 2"),
  ];
  const ids = (query: string) => matchCandidates(videoPanel, query).map((candidate) => candidate.id);

  it.each([
    ["", ["i1", "v1", "v2", "v3", "a1"]],
    ["  ", ["i1", "v1", "v2", "v3", "a1"]],
    ["视频2", ["v1", "v2", "v3"]],
    ["bgm", ["a1"]],
    ["封", ["i1"]],
    ["视频", ["v1", "v2", "v3"]],
    ["音频9", []],
  ])("%j", (query, expected) => {
    expect(ids(query)).toEqual(expected);
  });
});

describe("the prompt a request carries", () => {
  it.each([
    ["@图1 和 @视频2", "「图1」 和 「视频2」"],
    ["  @图片12 配 @音频3 \n", "「图12」 配 「音频3」"],
    ["@文本1 @图片 @视频x me@example", "@文本1 @图片 @视频x me@example"],
    ["@图片1@图片2", "「图1」「图2」"],
  ])("%j", (prompt, expected) => {
    expect(rewritePromptForRequest(prompt)).toBe(expected);
  });
});
