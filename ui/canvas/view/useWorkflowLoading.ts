// Loading a workflow into the canvas store: not loaded until its document and its four manifests
// have settled, failures included (a missing document opens as an empty canvas).

import { useEffect, useState } from "react";
import { openWorkflowInCanvas } from "../wiring";

export function useWorkflowLoading(workflowId: string): boolean {
  const [loadedId, setLoadedId] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    setLoadedId(null);
    void openWorkflowInCanvas(workflowId)
      .catch(() => {})
      .finally(() => {
        if (current) setLoadedId(workflowId);
      });
    return () => {
      current = false;
    };
  }, [workflowId]);
  return loadedId === workflowId;
}

/** The canvas component is created two animation frames after the view mounts, so the view paints first. */
export function useMountedAfterTwoFrames(): boolean {
  const [mounted, setMounted] = useState(false);
  useEffect(() => {
    let second = 0;
    const first = requestAnimationFrame(() => {
      second = requestAnimationFrame(() => setMounted(true));
    });
    return () => {
      cancelAnimationFrame(first);
      cancelAnimationFrame(second);
    };
  }, []);
  return mounted;
}
