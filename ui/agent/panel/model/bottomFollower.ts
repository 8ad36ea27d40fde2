// Whether a scrolling list follows its bottom: it does while the user keeps it within a few pixels of
// the bottom. Only the user's scrolling decides. The list's own moves (and the browser pulling the
// position back when the content shrinks) fire scroll events too, a frame later, by when the content
// may have grown again (a tool's reply replacing the thinking bubble): read then, the list's own move
// looked like the user leaving the bottom, and the list stopped following.

/** The scroll geometry of the list. */
export interface ScrollBox {
  scrollTop: number;
  readonly scrollHeight: number;
  readonly clientHeight: number;
}

export class BottomFollower {
  private following = true;
  /** Where the list put the view (or found it) after its last change; null once the user has scrolled. */
  private ownTop: number | null = null;

  constructor(private readonly withinPx: number) {}

  /** After each change of the content: to the bottom when following; notes where the view now is. */
  afterChange(box: ScrollBox): void {
    if (this.following) box.scrollTop = box.scrollHeight;
    this.ownTop = box.scrollTop;
  }

  onScroll(box: ScrollBox): void {
    if (box.scrollTop === this.ownTop) return;
    this.ownTop = null;
    this.following = box.scrollHeight - box.scrollTop - box.clientHeight <= this.withinPx;
  }

  isFollowing(): boolean {
    return this.following;
  }
}
