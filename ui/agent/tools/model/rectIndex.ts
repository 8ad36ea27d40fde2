// Node rectangles bucketed by a coarse grid, so that asking whether a spot is free looks only at
// the nodes near it instead of every node on the canvas.

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

const CELL = 512;

/** Open overlap: rectangles that only touch do not overlap. */
function overlaps(a: Rect, b: Rect): boolean {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

function cellRange(from: number, length: number): [number, number] {
  return [Math.floor(from / CELL), Math.floor((from + Math.max(length, 0)) / CELL)];
}

export class RectIndex {
  private readonly cells = new Map<string, Rect[]>();
  /** Rectangles too large or not finite enough to bucket are checked on every query. */
  private readonly unbucketed: Rect[] = [];

  add(rect: Rect): void {
    const [x0, x1] = cellRange(rect.x, rect.width);
    const [y0, y1] = cellRange(rect.y, rect.height);
    if (!Number.isFinite(x0 + x1 + y0 + y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > 256) {
      this.unbucketed.push(rect);
      return;
    }
    for (let cx = x0; cx <= x1; cx++) {
      for (let cy = y0; cy <= y1; cy++) {
        const key = `${cx},${cy}`;
        const bucket = this.cells.get(key);
        if (bucket) bucket.push(rect);
        else this.cells.set(key, [rect]);
      }
    }
  }

  overlapsAny(area: Rect): boolean {
    if (this.unbucketed.some((rect) => overlaps(rect, area))) return true;
    const [x0, x1] = cellRange(area.x, area.width);
    const [y0, y1] = cellRange(area.y, area.height);
    for (let cx = x0; cx <= x1; cx++) {
      for (let cy = y0; cy <= y1; cy++) {
        if (this.cells.get(`${cx},${cy}`)?.some((rect) => overlaps(rect, area))) return true;
      }
    }
    return false;
  }
}
