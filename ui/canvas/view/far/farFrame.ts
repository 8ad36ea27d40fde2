// A far body that draws more than its frame (a media node's picture, a generating display) tells
// its frame so; the frame is then drawn by the component in full instead of by the far layer.

import { createContext, useContext, useLayoutEffect } from "react";

export const FarFrameReport = createContext<(drawsOver: boolean) => void>(() => {});

/** Called by a far body on every draw with whether it shows more than the frame now. */
export function useDrawsOverFarFrame(drawsOver: boolean): void {
  const report = useContext(FarFrameReport);
  useLayoutEffect(() => report(drawsOver), [report, drawsOver]);
  useLayoutEffect(() => () => report(false), [report]);
}
