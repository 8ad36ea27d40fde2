// What a media node shows over its body while `generating` is set. The generation panel, which comes
// later, registers its display here; until then nothing is drawn.

import type { ComponentType } from "react";
import type { NodeData } from "@/canvas";
import type { MediaFrameType } from "../model/frameTypes";

export interface GeneratingDisplayProps {
  nodeId: string;
  type: MediaFrameType;
  data: NodeData;
}

let display: ComponentType<GeneratingDisplayProps> | null = null;

/** Draws the display over every generating media node from now on; answers how to remove it. */
export function setGeneratingDisplay(component: ComponentType<GeneratingDisplayProps>): () => void {
  display = component;
  return () => {
    if (display === component) display = null;
  };
}

export function GeneratingDisplay(props: GeneratingDisplayProps) {
  const Display = display;
  return props.data.generating === true && Display ? <Display {...props} /> : null;
}
