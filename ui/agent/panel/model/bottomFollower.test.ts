import { BottomFollower } from "./bottomFollower";

/** A list 194 pixels high whose content height the test sets; the position is kept within the content, as a browser keeps it. */
class Box {
  private top = 0;
  clientHeight = 194;
  constructor(public scrollHeight: number) {}
  get scrollTop() {
    return this.top;
  }
  set scrollTop(value: number) {
    this.top = Math.max(0, Math.min(value, this.scrollHeight - this.clientHeight));
  }
  /** The content changes: a shrink pulls the position back. */
  resize(height: number) {
    this.scrollHeight = height;
    this.scrollTop = this.top;
  }
}

describe("following the transcript's bottom", () => {
  it("is not stopped by the list's own move read after the content grew again (a tool chat's thinking bubble and reply)", () => {
    const box = new Box(590);
    const follower = new BottomFollower(4);
    follower.afterChange(box);
    expect(box.scrollTop).toBe(396);
    // The thinking bubble comes out shorter than guessed: the position is pulled back.
    box.resize(584);
    follower.afterChange(box);
    // The reply replaces the bubble before the scroll event of that move is handled.
    box.resize(624);
    follower.onScroll(box);
    follower.afterChange(box);
    expect(box.scrollHeight - box.scrollTop - box.clientHeight).toBe(0);
  });

  it("keeps its place once the user scrolls up, and follows again once the user is back within 4 pixels", () => {
    const box = new Box(600);
    const follower = new BottomFollower(4);
    follower.afterChange(box);
    box.scrollTop = 300;
    follower.onScroll(box);
    box.resize(700);
    follower.afterChange(box);
    expect(box.scrollTop).toBe(300);
    box.scrollTop = 502;
    follower.onScroll(box);
    box.resize(800);
    follower.afterChange(box);
    expect(box.scrollTop).toBe(606);
  });
});
