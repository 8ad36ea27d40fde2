// The row of playback controls under a video, on a canvas node ("node") or in the player window.

import { useRef, useState, type HTMLAttributes, type MouseEvent, type PointerEvent } from "react";
import { usePopupSide, type PopupArea } from "@/widgets";
import { formatMediaTime } from "../model/mediaTime";
import { PlayerIcon } from "./playerIcons";
import { useDelayedHide } from "./useDelayedHide";
import type { VideoPlayer } from "./useVideoPlayer";
import "./playerBar.css";

export type FrameGrabPosition = "current" | "first" | "last";

/** The video node's trimming, drawn by the bar in trim mode. */
export interface TrimControls {
  mode: boolean;
  /** Seconds. */
  start: number;
  end: number;
  trimming: boolean;
  onToggle(): void;
  /** A press on the progress bar in trim mode (its thumbs and range are the trim's). */
  onBarPress(event: PointerEvent<HTMLElement>, bar: HTMLElement): void;
  onSave(): void;
}

export interface FrameGrabControls {
  onGrab(position: FrameGrabPosition): void;
}

export interface PlayerBarProps {
  player: VideoPlayer;
  variant?: "node" | "fullscreen";
  isFullscreen: boolean;
  onToggleFullscreen(): void;
  trim?: TrimControls;
  frameGrab?: FrameGrabControls;
  className?: string;
  /** Where an element around the bar cuts what crosses its edges (the canvas); the popups open above their controls without it. */
  popupArea?: PopupArea;
}

/** The frame-grab menu stays this long after the pointer leaves it, so it can be reached. */
const GRAB_MENU_CLOSE_DELAY_MS = 150;

const FRAME_GRABS: readonly [FrameGrabPosition, string][] = [
  ["current", "当前"],
  ["first", "首帧"],
  ["last", "尾帧"],
];

/** A share of the duration as a CSS percentage; nothing while the duration is unknown. */
function percentOf(seconds: number, duration: number): string {
  if (!(duration > 0)) return "0%";
  return `${Math.min(100, Math.max(0, (seconds / duration) * 100))}%`;
}

// Pressing the bar neither moves the focus nor starts a text selection, and a double-click on it is
// not one on the video under it.
const keepFocus = (event: MouseEvent) => event.preventDefault();
const stayOnBar = (event: MouseEvent) => event.stopPropagation();

export function PlayerBar({ player, variant = "node", isFullscreen, onToggleFullscreen, trim, frameGrab, className, popupArea }: PlayerBarProps) {
  const { state } = player;
  const trimMode = trim?.mode === true;
  const onBarPress = (event: PointerEvent<HTMLElement>) => {
    if (trim?.mode) trim.onBarPress(event, event.currentTarget);
    else player.seekPress(event);
  };
  const nodeVariant = variant === "node";

  return (
    <div
      className={`player-bar player-bar--${variant} nodrag${className ? ` ${className}` : ""}`}
      data-player-bar={variant}
      onMouseDown={keepFocus}
      onDoubleClick={stayOnBar}
    >
      <button type="button" className="player-bar__button" data-player-play="" aria-label={state.playing ? "暂停" : "播放"} onClick={player.togglePlay}>
        <PlayerIcon name={state.playing ? "pause" : "play"} />
      </button>
      <span className="player-bar__time" data-player-time="left">
        {formatMediaTime(trimMode ? trim.start : state.currentTime)}
      </span>
      <div className="player-bar__progress" data-player-progress="" onPointerDown={onBarPress}>
        <div className="player-bar__track" />
        {trimMode && (
          <div
            className="player-bar__trim-range"
            style={{ left: percentOf(trim.start, state.duration), right: `calc(100% - ${percentOf(trim.end, state.duration)})` }}
          />
        )}
        <div className="player-bar__fill" style={{ width: percentOf(state.currentTime, state.duration) }} />
        <div className="player-bar__thumb" style={{ left: percentOf(state.currentTime, state.duration) }} />
        {trimMode && (
          <>
            <div className="player-bar__trim-thumb" data-trim-thumb="start" style={{ left: percentOf(trim.start, state.duration) }} />
            <div className="player-bar__trim-thumb" data-trim-thumb="end" style={{ left: percentOf(trim.end, state.duration) }} />
          </>
        )}
      </div>
      <span className="player-bar__time" data-player-time="right">
        {formatMediaTime(trimMode ? trim.end : state.duration)}
      </span>
      <VolumeControl player={player} popupArea={popupArea} />
      {nodeVariant && frameGrab && <FrameGrabMenu controls={frameGrab} popupArea={popupArea} />}
      {nodeVariant && trim && (
        <button
          type="button"
          className={`player-bar__button${trim.mode ? " player-bar__button--on" : ""}`}
          data-player-trim=""
          aria-label="裁剪"
          aria-pressed={trim.mode}
          disabled={trim.trimming}
          onClick={trim.onToggle}
        >
          <PlayerIcon name="trim" />
        </button>
      )}
      {nodeVariant && trimMode && (
        <button
          type="button"
          className="player-bar__save"
          data-player-save-segment=""
          disabled={trim.trimming || !(trim.end > trim.start)}
          onClick={trim.onSave}
        >
          {trim.trimming ? "裁剪中…" : "保存片段"}
        </button>
      )}
      <button
        type="button"
        className="player-bar__button"
        data-player-fullscreen=""
        aria-label={isFullscreen ? "退出全屏" : "全屏"}
        onClick={onToggleFullscreen}
      >
        <PlayerIcon name={isFullscreen ? "exitFullscreen" : "enterFullscreen"} />
      </button>
    </div>
  );
}

/**
 * A popup over its control (the element around it), or below the control where the area above is
 * too short: decided once it is drawn, before it is painted.
 */
function BarPopup({ popupArea, className, ...rest }: HTMLAttributes<HTMLDivElement> & { popupArea?: PopupArea; className: string }) {
  const ref = useRef<HTMLDivElement>(null);
  const below = usePopupSide(ref, "above", popupArea) === "below";
  return <div ref={ref} className={`${className}${below ? " player-bar__popup--below" : ""}`} {...rest} />;
}

function VolumeControl({ player, popupArea }: { player: VideoPlayer; popupArea?: PopupArea }) {
  const { muted, volume, volumeShown } = player.state;
  const shown = muted ? 0 : volume;
  return (
    // The wheel sets the volume here; elsewhere over the bar it pans the canvas.
    <div className="player-bar__volume nowheel" onMouseEnter={player.showVolume} onMouseLeave={player.hideVolume} onWheel={player.volumeWheel}>
      <button type="button" className="player-bar__button" data-player-mute="" aria-label={muted ? "取消静音" : "静音"} onClick={player.toggleMute}>
        <PlayerIcon name={muted ? "muted" : "volume"} />
      </button>
      {volumeShown && (
        <BarPopup popupArea={popupArea} className="player-bar__volume-slider" data-player-volume="">
          <span className="player-bar__volume-value">{Math.round(shown * 100)}</span>
          <div className="player-bar__volume-track" data-player-volume-track="" onPointerDown={player.volumePress}>
            <div className="player-bar__volume-fill" style={{ height: `${shown * 100}%` }} />
            <div className="player-bar__volume-thumb" style={{ bottom: `${shown * 100}%` }} />
          </div>
        </BarPopup>
      )}
    </div>
  );
}

function FrameGrabMenu({ controls, popupArea }: { controls: FrameGrabControls; popupArea?: PopupArea }) {
  const [open, setOpen] = useState(false);
  const menu = useDelayedHide(GRAB_MENU_CLOSE_DELAY_MS, setOpen);
  return (
    <div className="player-bar__grab" onMouseEnter={menu.show} onMouseLeave={menu.hide}>
      <button type="button" className="player-bar__button" data-player-frame-grab="" aria-label="截帧" aria-haspopup="menu">
        <PlayerIcon name="frameGrab" />
      </button>
      {open && (
        <BarPopup popupArea={popupArea} className="player-bar__grab-menu" role="menu">
          {FRAME_GRABS.map(([position, label]) => (
            <button
              key={position}
              type="button"
              role="menuitem"
              data-frame-grab={position}
              onClick={() => {
                menu.hideNow();
                controls.onGrab(position);
              }}
            >
              {label}
            </button>
          ))}
        </BarPopup>
      )}
    </div>
  );
}
