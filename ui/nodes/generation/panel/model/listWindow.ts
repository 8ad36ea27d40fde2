// Which rows of a long list of known heights to draw: those in the scrolled view and a margin
// around it; the rest are stood in for by the room they take above and below.

export interface ListWindow {
  /** The first row drawn. */
  first: number;
  /** One past the last row drawn. */
  end: number;
  /** The room of the rows above the first drawn. */
  before: number;
  /** The room of the rows after the last drawn. */
  after: number;
}

/** The top of every row and, last, the bottom of the list. */
export function rowTops(heights: readonly number[]): number[] {
  const tops = [0];
  for (const height of heights) tops.push(tops[tops.length - 1]! + height);
  return tops;
}

/** The first row whose bottom lies below `y`. */
function rowAt(tops: readonly number[], y: number): number {
  let [low, high] = [0, tops.length - 1];
  while (low < high) {
    const middle = (low + high) >> 1;
    if (tops[middle + 1]! > y) high = middle;
    else low = middle + 1;
  }
  return low;
}

export function listWindow(tops: readonly number[], scrollTop: number, viewHeight: number, margin: number): ListWindow {
  const total = tops[tops.length - 1]!;
  const first = rowAt(tops, Math.max(0, scrollTop - margin));
  const end = Math.min(tops.length - 1, rowAt(tops, scrollTop + viewHeight + margin) + 1);
  return { first, end, before: tops[first]!, after: total - tops[end]! };
}

/** Whether the rows drawn still reach `margin` beyond the view on both sides (or the list's ends). */
export function coversView(tops: readonly number[], shown: ListWindow, scrollTop: number, viewHeight: number, margin: number): boolean {
  const total = tops[tops.length - 1]!;
  if (shown.end > tops.length - 1) return false;
  return tops[shown.first]! <= Math.max(0, scrollTop - margin) && tops[shown.end]! >= Math.min(total, scrollTop + viewHeight + margin);
}
