// The home view's list: filters, sorting, tag chips and the name a new project is offered.

import type { WorkflowMeta } from "../wiring/records";

export type SortKey = "updated" | "created" | "name";

export const SORT_LABELS: Record<SortKey, string> = {
  updated: "最近更新",
  created: "最近创建",
  name: "按名称",
};

export const SORT_KEYS = Object.keys(SORT_LABELS) as SortKey[];

export interface ProjectFilter {
  search: string;
  tag: string | null;
  pinnedOnly: boolean;
}

export const NO_FILTER: ProjectFilter = { search: "", tag: null, pinnedOnly: false };

export function isFilterActive(filter: ProjectFilter): boolean {
  return filter.search.trim() !== "" || filter.tag !== null || filter.pinnedOnly;
}

export function filterProjects(list: readonly WorkflowMeta[], filter: ProjectFilter): WorkflowMeta[] {
  const needle = filter.search.trim().toLowerCase();
  return list.filter(
    (entry) =>
      (!filter.pinnedOnly || entry.pinned === true) &&
      (filter.tag === null || (entry.tags ?? []).includes(filter.tag)) &&
      entry.name.toLowerCase().includes(needle),
  );
}

const nameCollator = new Intl.Collator("zh-Hans-CN");

export function sortProjects(list: readonly WorkflowMeta[], key: SortKey): WorkflowMeta[] {
  const sorted = list.slice();
  if (key === "updated") sorted.sort((a, b) => b.updatedAt - a.updatedAt);
  else if (key === "created") sorted.sort((a, b) => b.createdAt - a.createdAt);
  else sorted.sort((a, b) => nameCollator.compare(a.name, b.name));
  return sorted;
}

export interface TagCount {
  tag: string;
  count: number;
}

/** Every tag with the number of projects carrying it, most first, then by tag text. */
export function tagCounts(list: readonly WorkflowMeta[]): TagCount[] {
  const counts = new Map<string, number>();
  for (const entry of list) for (const tag of entry.tags ?? []) counts.set(tag, (counts.get(tag) ?? 0) + 1);
  return [...counts]
    .map(([tag, count]) => ({ tag, count }))
    .sort((a, b) => b.count - a.count || (a.tag < b.tag ? -1 : a.tag > b.tag ? 1 : 0));
}

export const CREATED_RECENTLY_MS = 604_800_000;

/** Projects created within the week up to now; a creation time still to come is none of them. */
export function countCreatedSince(list: readonly WorkflowMeta[], now: number): number {
  return list.filter((entry) => entry.createdAt >= now - CREATED_RECENTLY_MS && entry.createdAt <= now).length;
}

export const NEW_PROJECT_NAME = "新建项目";

/** "新建项目" followed by the smallest number from 1 that no project's name uses. */
export function nextNewProjectName(list: readonly Pick<WorkflowMeta, "name">[]): string {
  const taken = new Set(list.map((entry) => entry.name));
  let n = 1;
  while (taken.has(`${NEW_PROJECT_NAME}${n}`)) n += 1;
  return `${NEW_PROJECT_NAME}${n}`;
}
