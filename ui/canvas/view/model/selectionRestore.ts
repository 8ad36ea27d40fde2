/** Putting back a remembered selection of nodes and edges. */

export interface Selectable {
  id: string;
  selected?: boolean;
}

export interface SelectChange {
  type: "select";
  id: string;
  selected: boolean;
}

export function selectedIds(items: readonly Selectable[]): Set<string> {
  return new Set(items.filter((item) => item.selected === true).map((item) => item.id));
}

/** The changes that make exactly the wanted items selected. */
export function changesToSelectExactly(items: readonly Selectable[], wanted: ReadonlySet<string>): SelectChange[] {
  const changes: SelectChange[] = [];
  for (const item of items) {
    const selected = wanted.has(item.id);
    if ((item.selected === true) !== selected) changes.push({ type: "select", id: item.id, selected });
  }
  return changes;
}

/** The changes that select the kept items again, leaving the others as they are. */
export function changesToReselect(items: readonly Selectable[], kept: ReadonlySet<string>): SelectChange[] {
  return items.filter((item) => kept.has(item.id) && item.selected !== true).map((item) => ({ type: "select", id: item.id, selected: true }));
}

/** Drops the changes that would deselect a kept item. */
export function keepSelected<C extends { type: string; id?: string; selected?: boolean }>(
  changes: readonly C[],
  kept: ReadonlySet<string>,
): C[] {
  return changes.filter((change) => !(change.type === "select" && change.selected === false && kept.has(change.id ?? "")));
}
