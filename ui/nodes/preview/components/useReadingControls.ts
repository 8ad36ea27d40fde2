import { useEffect, type RefObject } from "react";
import { isEditableTarget } from "@/widgets";
import { nudgeReadingFontSize } from "../wiring/readingPrefs";

function lineHeightOf(element: HTMLElement): number {
  const style = getComputedStyle(element);
  const line = Number.parseFloat(style.lineHeight);
  if (Number.isFinite(line) && line > 0) return line;
  const font = Number.parseFloat(style.fontSize);
  return Number.isFinite(font) && font > 0 ? font * 1.5 : 24;
}

/**
 * Arrow Up and Down scroll every scrolling body of the view by a line (outside editing); Ctrl with
 * the wheel changes the reading size instead of zooming the page.
 */
export function useReadingControls(viewRef: RefObject<HTMLElement | null>, editing: boolean): void {
  useEffect(() => {
    const view = viewRef.current;
    if (!view) return;
    const onKey = (event: KeyboardEvent) => {
      if (editing || event.ctrlKey || event.metaKey || event.altKey || event.shiftKey) return;
      if (event.key !== "ArrowUp" && event.key !== "ArrowDown") return;
      if (isEditableTarget(event.target)) return;
      const bodies = [...view.querySelectorAll<HTMLElement>("[data-reading-body]")].filter((body) => body.scrollHeight > body.clientHeight);
      if (bodies.length === 0) return;
      event.preventDefault();
      for (const body of bodies) body.scrollTop += (event.key === "ArrowUp" ? -1 : 1) * lineHeightOf(body);
    };
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey) return;
      event.preventDefault();
      nudgeReadingFontSize(event.deltaY < 0 ? 1 : -1);
    };
    window.addEventListener("keydown", onKey);
    view.addEventListener("wheel", onWheel, { passive: false });
    return () => {
      window.removeEventListener("keydown", onKey);
      view.removeEventListener("wheel", onWheel);
    };
  }, [viewRef, editing]);
}
