// The kinds of node the title bar offers, with their icons.

import type { ReactNode } from "react";
import type { NodeType } from "@/nodes/kinds";
import type { TextKind } from "../../model/types";

export interface NewNodeChoice {
  label: string;
  type: NodeType;
  textKind?: TextKind;
  icon: ReactNode;
}

const icon = (path: string) => (
  <svg viewBox="0 0 16 16" aria-hidden="true" className="new-node-icon">
    <path d={path} />
  </svg>
);

const TEXT = icon("M3 3.5h10M8 3.5V13");
const IMAGE = icon("M2.5 3.5h11v9h-11zM2.5 11l3.5-3.5 3 3 2-2 2.5 2.5");
const AUDIO = icon("M6 12.5V4l7-1.5v8.5M6 12.5a1.8 1.8 0 1 1-3.6 0 1.8 1.8 0 0 1 3.6 0zM13 11a1.8 1.8 0 1 1-3.6 0 1.8 1.8 0 0 1 3.6 0z");
const VIDEO = icon("M2.5 4h8v8h-8zM10.5 7l3-2v6l-3-2");
const DOCUMENT = icon("M4 2.5h5.5L12 5v8.5H4zM6 8h4M6 10.5h4");

export const MEDIA_CHOICES: readonly NewNodeChoice[] = [
  { label: "Text", type: "text", icon: TEXT },
  { label: "Image", type: "image", icon: IMAGE },
  { label: "Audio", type: "audio", icon: AUDIO },
  { label: "Video", type: "video", icon: VIDEO },
];

export const TEXT_KIND_CHOICES: readonly NewNodeChoice[] = [
  { label: "大纲", type: "text", textKind: "outline", icon: DOCUMENT },
  { label: "剧本", type: "text", textKind: "script", icon: DOCUMENT },
  { label: "分镜", type: "text", textKind: "storyboard", icon: DOCUMENT },
];
