// Where a dragged toolbar item lands, and the layout that results.

export type ToolbarZone = "top" | "bottom";

export interface ToolbarLayout {
  top: string[];
  bottom: string[];
}

export interface DropPlace {
  zone: ToolbarZone;
  index: number;
}

export interface DropGeometry {
  /** Vertical middles of the other items, top zone first, each zone in its order. */
  middles: readonly number[];
  /** How many of them belong to the top zone. */
  topCount: number;
  /** Halfway between the end of the top zone and the start of the bottom one. */
  zoneSplitY: number;
}

/**
 * One past the last item whose middle lies above the pointer; an index just past the top zone
 * goes to whichever zone the pointer is nearer to.
 */
export function dropPlace({ middles, topCount, zoneSplitY }: DropGeometry, pointerY: number): DropPlace {
  let index = 0;
  middles.forEach((middle, at) => {
    if (middle < pointerY) index = at + 1;
  });
  if (index < topCount) return { zone: "top", index };
  if (index > topCount) return { zone: "bottom", index: index - topCount };
  return pointerY < zoneSplitY ? { zone: "top", index: topCount } : { zone: "bottom", index: 0 };
}

/** The layout without the item: the one the drop indices count in. */
export function withoutItem(layout: ToolbarLayout, id: string): ToolbarLayout {
  return { top: layout.top.filter((item) => item !== id), bottom: layout.bottom.filter((item) => item !== id) };
}

export function moveItem(layout: ToolbarLayout, id: string, place: DropPlace): ToolbarLayout {
  const rest = withoutItem(layout, id);
  const zone = [...rest[place.zone]];
  zone.splice(Math.min(place.index, zone.length), 0, id);
  return { ...rest, [place.zone]: zone };
}

export function sameLayout(a: ToolbarLayout, b: ToolbarLayout): boolean {
  return a.top.join("\n") === b.top.join("\n") && a.bottom.join("\n") === b.bottom.join("\n");
}
