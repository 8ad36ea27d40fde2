// A media node zoomed far out: with media (or an import on its way) it is drawn in full, as its
// picture still shows; without, its frame is all there is, with the generating display over it.

import type { ComponentType } from "react";
import { usePendingMedia, type NodeBodyProps } from "@/canvas";
import type { MediaFrameType } from "../model/frameTypes";
import { holdsMedia } from "../model/farMedia";
import { GeneratingDisplay } from "./generatingDisplay";
import "./mediaFrame.css";

/** The far body of a media kind whose full body is `FullBody`. */
export function farMediaBody(FullBody: ComponentType<NodeBodyProps>): ComponentType<NodeBodyProps> {
  function FarMediaBody(props: NodeBodyProps) {
    const pending = usePendingMedia(props.id) !== null;
    if (pending || holdsMedia(props.type, props.data)) return <FullBody {...props} />;
    if (props.data.generating !== true) return null;
    // No body wrapper: its rounded clip would be one more clipped layer per node on every pan
    // frame; the display covers the frame's box and rounds its own corners.
    return <GeneratingDisplay nodeId={props.id} type={props.type as MediaFrameType} data={props.data} />;
  }
  return FarMediaBody;
}
