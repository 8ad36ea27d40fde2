// Where the layers of a collapsed image stack and the cells of an expanded one sit.

export interface LayerPlacement {
  /** Percent of the stack's width and height. */
  leftPercent: number;
  topPercent: number;
  scale: number;
  rotateDeg: number;
}

/** Layer i of the collapsed stack, counting the main image (in front) as 0. */
export function stackLayer(i: number): LayerPlacement {
  return { leftPercent: 1.92 * i, topPercent: 1.143 * i, scale: 1 - 0.035 * i, rotateDeg: 2.5 * i };
}

/** A stack of exactly two or four can be expanded. */
export function canExpand(cells: number): boolean {
  return cells === 2 || cells === 4;
}

export interface CellPlacement {
  column: 1 | 2;
  row: 1 | 2;
}

/**
 * The cell's place in the expanded grid: the main cell stays where the node is (bottom left), the
 * others open to its right and above it.
 */
export function cellPlacement(cells: 2 | 4, index: number): CellPlacement {
  const four: readonly CellPlacement[] = [
    { column: 1, row: 2 },
    { column: 1, row: 1 },
    { column: 2, row: 1 },
    { column: 2, row: 2 },
  ];
  const two: readonly CellPlacement[] = [
    { column: 1, row: 1 },
    { column: 2, row: 1 },
  ];
  return (cells === 4 ? four : two)[index]!;
}
