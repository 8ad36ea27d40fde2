// The waveform drawn on a canvas whose resolution follows the page's pixel ratio and the canvas
// zoom (a fixed low one when zoomed out); drawn again whenever it is resized.

import { useCallback, useEffect, useRef } from "react";
import { useReactFlowStoreApi } from "@xyflow/react";
import { canvasResolution, drawWaveform, PLACEHOLDER_PEAKS } from "../model/waveformDrawing";

export interface WaveformCanvasProps {
  peaks: readonly (number | null)[];
  progress: number;
  seeking: boolean;
}

export function WaveformCanvas({ peaks, progress, seeking }: WaveformCanvasProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const flow = useReactFlowStoreApi();
  const picture = useRef({ peaks, progress, seeking });
  picture.current = { peaks, progress, seeking };

  /** Answers false while the canvas has no laid-out size yet. */
  const draw = useCallback((): boolean => {
    const canvas = canvasRef.current;
    const context = canvas?.getContext("2d");
    if (!canvas || !context) return true;
    const width = canvas.clientWidth;
    const height = canvas.clientHeight;
    if (width === 0 || height === 0) return false;
    const zoom = flow.viewportStore.getState().transform[2];
    const factor = canvasResolution(window.devicePixelRatio || 1, window.visualViewport?.scale ?? 1, zoom);
    canvas.width = Math.max(1, Math.round(width * factor));
    canvas.height = Math.max(1, Math.round(height * factor));
    context.setTransform(canvas.width / width, 0, 0, canvas.height / height, 0, 0);
    drawWaveform(context, { width, height, ...picture.current });
    return true;
  }, [flow]);

  useEffect(() => {
    let frame = 0;
    const drawOrRetry = () => {
      cancelAnimationFrame(frame);
      if (!draw()) frame = requestAnimationFrame(drawOrRetry);
    };
    drawOrRetry();
    const canvas = canvasRef.current;
    if (canvas && typeof ResizeObserver !== "undefined") {
      const observer = new ResizeObserver(drawOrRetry);
      observer.observe(canvas);
      return () => {
        observer.disconnect();
        cancelAnimationFrame(frame);
      };
    }
    window.addEventListener("resize", drawOrRetry);
    return () => {
      window.removeEventListener("resize", drawOrRetry);
      cancelAnimationFrame(frame);
    };
  }, [draw]);

  useEffect(() => {
    draw();
  }, [draw, peaks, progress, seeking]);

  // Marked once it draws the file's own peaks rather than the stand-in ones.
  const drawsWaveform = peaks !== PLACEHOLDER_PEAKS;
  return <canvas ref={canvasRef} className="audio-node__canvas" data-waveform={drawsWaveform ? "" : undefined} aria-hidden="true" />;
}
