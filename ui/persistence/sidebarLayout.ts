// Arrangement of the canvas's left-bar buttons in a top and a bottom group.

export const SIDEBAR_TOP_DEFAULT = ["home", "arrange", "media", "compare", "undo", "redo"] as const;
export const SIDEBAR_BOTTOM_DEFAULT = ["jianying", "davinci", "agent"] as const;
const KNOWN_IDS: readonly string[] = [...SIDEBAR_TOP_DEFAULT, ...SIDEBAR_BOTTOM_DEFAULT];

export interface SidebarLayout {
  top: string[];
  bottom: string[];
}

function knownIdsOf(value: unknown, exclude: ReadonlySet<string>): string[] {
  if (!Array.isArray(value)) return [];
  const ids: string[] = [];
  for (const id of value) {
    if (typeof id === "string" && KNOWN_IDS.includes(id) && !exclude.has(id) && !ids.includes(id)) ids.push(id);
  }
  return ids;
}

/**
 * Keeps the user's order of the known ids and brings every missing one back into its default
 * group, just before the first member that comes after it in that group's default order.
 * Given nothing (or no object) it answers the built-in layout.
 */
export function normalizeSidebarLayout(value?: unknown): SidebarLayout {
  if (typeof value !== "object" || value === null) {
    return { top: [...SIDEBAR_TOP_DEFAULT], bottom: [...SIDEBAR_BOTTOM_DEFAULT] };
  }
  const stored = value as { top?: unknown; bottom?: unknown };
  const top = knownIdsOf(stored.top, new Set());
  const bottom = knownIdsOf(stored.bottom, new Set(top));

  for (const id of KNOWN_IDS) {
    if (top.includes(id) || bottom.includes(id)) continue;
    const inTop = (SIDEBAR_TOP_DEFAULT as readonly string[]).includes(id);
    const group = inTop ? top : bottom;
    const defaults: readonly string[] = inTop ? SIDEBAR_TOP_DEFAULT : SIDEBAR_BOTTOM_DEFAULT;
    const later = defaults.slice(defaults.indexOf(id) + 1);
    const before = group.findIndex((member) => later.includes(member));
    if (before < 0) group.push(id);
    else group.splice(before, 0, id);
  }
  return { top, bottom };
}
