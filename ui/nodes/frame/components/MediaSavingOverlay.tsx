// Covers a media node's body while its import is being stored, or tells that storing it failed.

import { useEffect, useState } from "react";
import { usePendingMedia, type PendingMedia } from "@/canvas";

export interface MediaSavingOverlayProps {
  nodeId: string;
  /**
   * While no import of the node is pending, shows it as saving from this time (milliseconds since
   * 1970): a node that waits for more than its stored file (an audio node, for its waveform).
   */
  heldSince?: number | null;
}

const TICK_MS = 500;

/** Whole seconds since the start, counted again every half second while shown. */
function useSecondsSince(startedAt: number): number {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), TICK_MS);
    return () => clearInterval(timer);
  }, [startedAt]);
  return Math.max(0, Math.floor((now - startedAt) / 1000));
}

function Saving({ entry }: { entry: PendingMedia }) {
  const seconds = useSecondsSince(entry.startedAt);
  return (
    <div className="media-saving" role="status">
      <span className="media-saving__spinner" aria-hidden="true" />
      <span>{`上传中… ${seconds}s`}</span>
      {entry.status === "saving-bytes" && <span className="media-saving__badge">字节通道</span>}
    </div>
  );
}

function Failed({ entry }: { entry: PendingMedia }) {
  return (
    <div className="media-saving media-saving--failed" role="alert">
      <span className="media-saving__title">上传失败</span>
      <span className="media-saving__error">{entry.error || "未知错误"}</span>
      <span className="media-saving__hint">可删除该节点</span>
    </div>
  );
}

export function MediaSavingOverlay({ nodeId, heldSince = null }: MediaSavingOverlayProps) {
  const entry = usePendingMedia(nodeId);
  if (!entry) return heldSince === null ? null : <Saving entry={{ url: null, status: "saving", startedAt: heldSince }} />;
  return entry.status === "failed" ? <Failed entry={entry} /> : <Saving entry={entry} />;
}
