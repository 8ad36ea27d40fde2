// Where the view of a list lies when the list is taller than an element may be. The engine lays out
// no element taller than about 33.5 million pixels and draws nothing of a scrolled element's content
// past 2^24 (16,777,216) pixels, while a text of some hundred megabytes makes a list of a hundred
// million and more; blocks are still drawn at their own size. The scrolled element
// is kept within the limit and its scroll range is mapped onto the list in pages: within a page the
// list moves with the scroll position pixel for pixel (the wheel, the arrow keys and a page key move
// the text by what they move the element), and each page further down lies a fixed jump further
// into the list, so that the whole range reaches from the list's top to its end. A jump of the
// scroll position (a drag of the scroll bar) lands in the page of the position it reaches; a
// scroll that crosses into the next page moves the scroll position back by a jump, the text
// staying where it is.

/** The scrolled element is never taller than this (within what the engine draws, with room to spare). */
export const MAX_LIST_HEIGHT_PX = 16_000_000;
/** Pages of the scroll range, at most; fewer for a list so tall that a page's step would be small. */
const MAX_PAGES = 100;
/** The least scroll distance from one page to the next: more than any view is tall. */
const MIN_PAGE_STEP_PX = 4096;

/** A view of the list: its top in the list and the scroll position of the element showing it. */
export interface ListView {
  /** Pixels from the list's top to the view's top. */
  listTop: number;
  scrollTop: number;
}

interface Pages {
  /** Height of the list covered by a page. */
  height: number;
  /** How much further into the list each page lies than the scroll position says. */
  jump: number;
  /** Scroll distance from the start of one page to the next. */
  step: number;
  count: number;
}

/** Height of the element scrolled over a list of `total` pixels. */
export function trackHeight(total: number): number {
  return Math.min(Math.max(0, total), MAX_LIST_HEIGHT_PX);
}

/** The pages of a list taller than its track, or null when the list fits and positions are its own. */
function pagesOf(total: number): Pages | null {
  const track = trackHeight(total);
  if (total <= track) return null;
  // A page's step is about its height times track / total.
  const count = Math.max(2, Math.min(MAX_PAGES, Math.floor((track * track) / (total * MIN_PAGE_STEP_PX))));
  const height = track / count;
  const pages = Math.floor(total / height);
  const jump = (total - track) / (pages - 1);
  return { height, jump, step: height - jump, count: pages };
}

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), Math.max(low, high));

/** The scroll position that shows the list from `listTop`, in a view `viewHeight` tall. */
export function scrollTopFor(listTop: number, total: number, viewHeight: number): number {
  const pages = pagesOf(total);
  if (!pages) return clamp(listTop, 0, total - viewHeight);
  const page = Math.min(pages.count - 1, Math.floor(listTop / pages.height));
  return clamp(listTop - page * pages.jump, 0, trackHeight(total) - viewHeight);
}

/** The list's top for a scroll position reached at once (a drag of the scroll bar, a jump). */
export function listTopAt(scrollTop: number, total: number, viewHeight: number): number {
  const pages = pagesOf(total);
  if (!pages) return clamp(scrollTop, 0, total - viewHeight);
  const page = Math.min(pages.count - 1, Math.floor(scrollTop / pages.step));
  return clamp(scrollTop + page * pages.jump, 0, total - viewHeight);
}

/**
 * The view after the element scrolled from `before` to `scrollTop`: a move shorter than the view
 * moves the list as far; a longer one is a jump. The answer's scroll position differs from
 * `scrollTop` where the move crossed into another page, and the element is to be scrolled there.
 */
export function followScroll(before: ListView, scrollTop: number, total: number, viewHeight: number): ListView {
  const moved = scrollTop - before.scrollTop;
  const listTop =
    Math.abs(moved) < viewHeight ? clamp(before.listTop + moved, 0, total - viewHeight) : listTopAt(scrollTop, total, viewHeight);
  return { listTop, scrollTop: scrollTopFor(listTop, total, viewHeight) };
}
