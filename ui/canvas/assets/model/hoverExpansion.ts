/**
 * Which image tile of a block is expanded: a tile hovered for a while expands; once one is
 * expanded, hovering another moves the expansion at once; leaving the block or dragging collapses.
 */

export const EXPAND_DELAY_MS = 800;

export class HoverExpansion {
  private expanded: number | null = null;
  private pending: { index: number; timer: ReturnType<typeof setTimeout> } | null = null;

  constructor(
    private readonly onChange: (expanded: number | null) => void,
    private readonly delayMs = EXPAND_DELAY_MS,
  ) {}

  current(): number | null {
    return this.expanded;
  }

  enterTile(index: number): void {
    if (this.expanded !== null) {
      this.cancelPending();
      this.set(index);
      return;
    }
    if (this.pending?.index === index) return;
    this.cancelPending();
    const timer = setTimeout(() => {
      this.pending = null;
      this.set(index);
    }, this.delayMs);
    this.pending = { index, timer };
  }

  leaveTile(index: number): void {
    if (this.pending?.index === index) this.cancelPending();
  }

  /** Leaving the block, starting a drag or going away. */
  collapse(): void {
    this.cancelPending();
    this.set(null);
  }

  private cancelPending(): void {
    if (this.pending) clearTimeout(this.pending.timer);
    this.pending = null;
  }

  private set(expanded: number | null): void {
    if (expanded === this.expanded) return;
    this.expanded = expanded;
    this.onChange(expanded);
  }
}
