// The panel's header: the run's glyph, its elapsed time, the token totals, the voice switch and
// the handle that moves the panel.

import { useEffect, useState, type PointerEvent as ReactPointerEvent } from "react";
import { useStore } from "zustand";
import { formatElapsed, formatTokens } from "../model/formats";
import { isActive, type RunStatus } from "../model/runStatus";
import { pageAgentState } from "../wiring/pageAgentState";
import { agentConnection, agentTokens } from "../wiring/sessionPort";

const SPINNER = ["⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏"];
const SPINNER_STEP_MS = 80;
const ELAPSED_STEP_MS = 1000;

const ticking = (status: RunStatus) => status === "running" || status === "waiting";

/** Re-renders every `stepMs` while `on`. */
function useTick(on: boolean, stepMs: number): number {
  const [tick, setTick] = useState(0);
  useEffect(() => {
    if (!on) return;
    const timer = setInterval(() => setTick((n) => n + 1), stepMs);
    return () => clearInterval(timer);
  }, [on, stepMs]);
  return tick;
}

function StatusGlyph({ status }: { status: RunStatus }) {
  const closed = useStore(agentConnection) === "closed";
  const step = useTick(!closed && ticking(status), SPINNER_STEP_MS);
  let glyph = "⠿";
  if (closed || status === "error") glyph = "✕";
  else if (ticking(status)) glyph = SPINNER[step % SPINNER.length]!;
  else if (status === "paused") glyph = "⏸";
  return (
    <span className="agent-panel-glyph" data-glyph={glyph} aria-hidden="true">
      {glyph}
    </span>
  );
}

function Elapsed({ status }: { status: RunStatus }) {
  useTick(ticking(status), ELAPSED_STEP_MS);
  if (!isActive(status)) return null;
  return <span className="agent-panel-elapsed">{formatElapsed(pageAgentState.elapsed())}</span>;
}

function Tokens() {
  const { input, output } = useStore(agentTokens);
  if (input <= 0 && output <= 0) return null;
  return (
    <span className="agent-panel-tokens" aria-label="Token 累计">
      ↑ {formatTokens(input)} ↓ {formatTokens(output)}
    </span>
  );
}

/** A speaker, with sound waves when on and crossed out when off (drawn, so no emoji font is needed). */
function SpeakerIcon({ on }: { on: boolean }) {
  return (
    <svg width={14} height={14} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d="M4 9h4l5-4v14l-5-4H4z" />
      {on ? <path d="M16.5 8.5a5 5 0 0 1 0 7M19 6a8.5 8.5 0 0 1 0 12" /> : <path d="M17 9l5 6M22 9l-5 6" />}
    </svg>
  );
}

function VoiceButton() {
  const on = useStore(pageAgentState.voice);
  return (
    <button
      type="button"
      className="agent-panel-icon-button"
      aria-label={on ? "静音" : "开启语音"}
      aria-pressed={on}
      onMouseDown={(event) => event.preventDefault()}
      onClick={() => pageAgentState.setVoice(!on)}
    >
      <SpeakerIcon on={on} />
    </button>
  );
}

export interface PanelHeaderProps {
  onMovePress: (event: ReactPointerEvent<HTMLElement>) => void;
}

export function PanelHeader({ onMovePress }: PanelHeaderProps) {
  const status = useStore(pageAgentState.runState, (state) => state.status);
  return (
    <div className="agent-panel-header">
      <StatusGlyph status={status} />
      <span className="agent-panel-header-right">
        <Elapsed status={status} />
        <Tokens />
        <VoiceButton />
        <span className="agent-panel-move" aria-label="拖动面板" title="按住拖动面板" onPointerDown={onMovePress}>
          ⠿
        </span>
      </span>
    </div>
  );
}
