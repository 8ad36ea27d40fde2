import type { WorkflowMeta } from "../wiring/records";
import { countCreatedSince, filterProjects, isFilterActive, nextNewProjectName, sortProjects, tagCounts, NO_FILTER } from "./projectList";
import { hasOutdatedStats } from "./statsRefresh";
import { addTag, withPendingTag } from "./tags";
import { formatRelativeTime } from "./time";

const project = (name: string, extra: Partial<WorkflowMeta> = {}): WorkflowMeta => ({
  id: `wf-${name}`,
  name,
  createdAt: 0,
  updatedAt: 0,
  ...extra,
});

describe("the name offered for a new project", () => {
  it.each([
    [[], "新建项目1"],
    [["新建项目1", "新建项目3"], "新建项目2"],
    [["新建项目2", "新建项目 1", "新建项目01"], "新建项目1"],
  ])("with %j offers %s", (names, offered) => {
    expect(nextNewProjectName(names.map((name) => project(name)))).toBe(offered);
  });
});

describe("relative times", () => {
  const now = new Date(2026, 11, 14, 12, 0, 0).getTime();
  it.each([
    [59_000, "刚刚"],
    [60_000, "1 分钟前"],
    [61 * 60_000, "1 小时前"],
    [23 * 3_600_000 + 3_599_000, "23 小时前"],
    [29 * 86_400_000, "29 天前"],
    [31 * 86_400_000, "2026-11-13"],
    [-5_000_000, "刚刚"],
  ])("%i ms ago reads %s", (ago, text) => {
    expect(formatRelativeTime(now - ago, now)).toBe(text);
  });
});

describe("projects created this week", () => {
  const now = new Date(2026, 11, 14, 12, 0, 0).getTime();
  const week = 604_800_000;
  it.each([
    ["just now", true, 0],
    ["exactly seven days ago", true, week],
    ["a moment more than seven days ago", false, week + 1],
    ["tomorrow, a time not yet come", false, -86_400_000],
  ])("one created %s counts: %s", (_when, counted, ago) => {
    expect(countCreatedSince([project("甲", { createdAt: now - ago })], now)).toBe(counted ? 1 : 0);
  });
});

describe("filters and sorting", () => {
  const list = [
    project("Alpha 草图", { pinned: true, tags: ["镜头"], updatedAt: 3, createdAt: 1 }),
    project("alphabet", { tags: ["镜头", "配音"], updatedAt: 1, createdAt: 3 }),
    project("贝塔", { pinned: true, updatedAt: 2, createdAt: 2 }),
  ];
  const names = (entries: WorkflowMeta[]) => entries.map((entry) => entry.name);

  it.each([
    ["a search in capitals", { search: "  ALPHA " }, ["Alpha 草图", "alphabet"]],
    ["search plus pinned only", { search: "alpha", pinnedOnly: true }, ["Alpha 草图"]],
    ["a tag", { tag: "配音" }, ["alphabet"]],
    ["no filter", {}, ["Alpha 草图", "alphabet", "贝塔"]],
  ])("%s", (_what, filter, shown) => {
    expect(names(filterProjects(list, { ...NO_FILTER, ...filter }))).toEqual(shown);
  });

  it.each([
    [{ search: "   " }, false],
    [{ search: "a" }, true],
    [{ tag: "镜头" }, true],
    [{ pinnedOnly: true }, true],
  ])("%j counts as a filter: %s", (filter, active) => {
    expect(isFilterActive({ ...NO_FILTER, ...filter })).toBe(active);
  });

  it.each([
    ["updated", ["Alpha 草图", "贝塔", "alphabet"]],
    ["created", ["alphabet", "贝塔", "Alpha 草图"]],
  ] as const)("sorts by %s, newest first", (key, order) => {
    expect(names(sortProjects(list, key))).toEqual(order);
  });

  it("sorts names by the Chinese locale's rules", () => {
    const sorted = sortProjects([project("张"), project("阿"), project("波")], "name");
    expect(names(sorted)).toEqual(["阿", "波", "张"]);
  });

  it("orders tag chips by count, then by tag", () => {
    const tagged = [...list, project("c", { tags: ["配音", "a"] })];
    expect(tagCounts(tagged)).toEqual([
      { tag: "配音", count: 2 },
      { tag: "镜头", count: 2 },
      { tag: "a", count: 1 },
    ]);
  });
});

describe("adding a tag", () => {
  const eight = ["1", "2", "3", "4", "5", "6", "7", "8"];
  it.each([
    [[], "  一二三四五六七八九十甲乙丙  ", { outcome: "added", tags: ["一二三四五六七八九十甲乙"] }],
    [[], "周末拍摄计划第三场夜景🎬", { outcome: "added", tags: ["周末拍摄计划第三场夜景"] }],
    [[], "夜景🎬", { outcome: "added", tags: ["夜景🎬"] }],
    [[], "   ", { outcome: "empty" }],
    [["镜头"], " 镜头 ", { outcome: "duplicate" }],
    [eight, "九", { outcome: "full" }],
    [eight, "8", { outcome: "duplicate" }],
  ])("to %j typing %j", (tags, typed, result) => {
    expect(addTag(tags, typed)).toEqual(result);
  });

  it("adds the pending text on saving by the same rule, silently", () => {
    expect(withPendingTag(["a"], " b ")).toEqual(["a", "b"]);
    expect(withPendingTag(eight, "九")).toEqual(eight);
  });
});

describe("outdated statistics", () => {
  const stats = { nodes: 1, edges: 0, images: 0, videos: 0, audios: 0, preview: [], cv: 1, at: 5 };
  const cover = { path: "/p.png", md5: "m", ext: "png", name: "p.png", kind: "image" as const };
  it.each([
    ["no stats", {}, true],
    ["stats of another save", { stats: { ...stats, at: 4 } }, true],
    ["stats of version 0", { stats: { ...stats, cv: 0 } }, true],
    ["a cover without kind", { stats, cover: { ...cover, kind: undefined } }, true],
    ["current stats and cover", { stats, cover }, false],
    ["current stats, no cover", { stats }, false],
  ])("%s: %s", (_what, extra, outdated) => {
    expect(hasOutdatedStats(project("p", { updatedAt: 5, ...(extra as Partial<WorkflowMeta>) }))).toBe(outdated);
  });
});
