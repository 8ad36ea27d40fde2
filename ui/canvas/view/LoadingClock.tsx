/** Covers the canvas while a workflow opens without the start-up splash. */
export function LoadingClock() {
  return (
    <div className="canvas-view__loading" role="status" aria-label="加载中">
      <svg viewBox="0 0 40 40" className="canvas-view__clock" aria-hidden="true">
        <circle cx="20" cy="20" r="17" />
        <line x1="20" y1="20" x2="20" y2="9" className="canvas-view__clock-minute" />
        <line x1="20" y1="20" x2="27" y2="20" className="canvas-view__clock-hour" />
      </svg>
    </div>
  );
}
