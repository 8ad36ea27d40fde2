// The generate button: disabled while generating, while the prompt is blank or while a block reason
// applies; a click over it then explains the first reason at the pointer. Bursts of clicks start
// one generation.

import { useRef, type MouseEvent } from "react";
import { showPointTooltip } from "@/widgets";
import { blockReasonsOf, type BlockReason } from "../model/blockReasons";
import { leadingThrottle } from "../model/throttle";

const CLICK_WINDOW_MS = 500;

export interface GenerateButtonProps {
  generating: boolean;
  promptBlank: boolean;
  /** In the node's order; the first one is shown. */
  blockReasons: readonly BlockReason[];
  onGenerate: () => void;
  /** "生成图片", "生成视频", ... */
  label: string;
}

export function GenerateButton({ generating, promptBlank, blockReasons, onGenerate, label }: GenerateButtonProps) {
  const throttle = useRef(leadingThrottle(CLICK_WINDOW_MS));
  const reasons = blockReasonsOf(blockReasons);
  const disabled = generating || promptBlank || reasons.length > 0;

  // A disabled button hears no clicks, so its wrapper does.
  const onClick = (event: MouseEvent) => {
    if (disabled) {
      if (reasons.length > 0) showPointTooltip(reasons[0]!, event.clientX, event.clientY);
      return;
    }
    if (throttle.current()) onGenerate();
  };

  return (
    <span className="gen-generate" onClick={onClick}>
      <button type="button" className="gen-generate__button" disabled={disabled} aria-busy={generating}>
        {generating ? <span className="gen-spinner" aria-label="生成中" /> : label}
      </button>
    </span>
  );
}
