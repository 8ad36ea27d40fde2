import { useEffect } from "react";
import { showInTitleBarCentre } from "@/canvas";
import { pushEscapeHandler } from "@/widgets";
import { AlignmentGroup } from "./AlignmentGroup";

/** While a full-window text view is open: the title bar offers the alignment, and Escape is the view's. */
export function useReadingView(onEscape: () => void): void {
  useEffect(() => showInTitleBarCentre(AlignmentGroup), []);
  useEffect(() => pushEscapeHandler(onEscape), [onEscape]);
}
