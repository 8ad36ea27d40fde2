// The playback state of one video element and the handlers its player bar calls.

import { useCallback, useEffect, useMemo, useRef, useState, type PointerEventHandler, type WheelEvent } from "react";
import { isButtonTarget, pointerDragHandler, spaceKey } from "@/widgets";
import { fractionAlong, isVideoPlaying, knownDuration, volumeAfterWheel } from "../model/playerMath";
import { useDelayedHide } from "./useDelayedHide";

export interface VideoPlayerState {
  playing: boolean;
  muted: boolean;
  currentTime: number;
  /** Seconds; 0 until known. */
  duration: number;
  /** 0 to 1. */
  volume: number;
  volumeShown: boolean;
  /** The element could not load its source (a broken or unreadable file). */
  loadFailed: boolean;
}

export interface VideoPlayer {
  state: VideoPlayerState;
  togglePlay(): void;
  toggleMute(): void;
  setShownTime(seconds: number): void;
  /** Press on the progress bar: a seek drag. */
  seekPress: PointerEventHandler<HTMLElement>;
  /** Press on the volume track: a volume drag. */
  volumePress: PointerEventHandler<HTMLElement>;
  showVolume(): void;
  hideVolume(): void;
  volumeWheel(event: WheelEvent): void;
}

export interface VideoPlayerOptions {
  /**
   * Whether a Space tap toggles this video (its node is selected; always in the player), asked when
   * the tap comes: a tap right after the click that selected the node may come before it is drawn so.
   */
  isSelected(): boolean;
  /** Asked to play a video that could not be loaded: says why nothing plays. */
  onUnplayable?: () => void;
}

const VOLUME_HIDE_DELAY_MS = 150;

const initialState: VideoPlayerState = { playing: false, muted: false, currentTime: 0, duration: 0, volume: 1, volumeShown: false, loadFailed: false };

const HAVE_NOTHING = 0;

/**
 * Whether the element failed to load the given address: an error before anything of it was read (an
 * error of an earlier source, or one in the middle of a video that did load, does not count).
 */
function failedToLoad(video: HTMLVideoElement, url: string | null): boolean {
  return video.error !== null && video.readyState === HAVE_NOTHING && url !== null && video.getAttribute("src") === url;
}

export function useVideoPlayer(video: HTMLVideoElement | null, url: string | null, { isSelected, onUnplayable }: VideoPlayerOptions): VideoPlayer {
  const [state, setState] = useState(initialState);
  const patch = (change: Partial<VideoPlayerState>) => setState((previous) => ({ ...previous, ...change }));

  // The handlers are made once; they read the latest element and state through these.
  const latest = useRef({ video, url, isSelected, state, onUnplayable });
  latest.current = { video, url, isSelected, state, onUnplayable };
  const setVolumeShown = useCallback((volumeShown: boolean) => setState((previous) => ({ ...previous, volumeShown })), []);
  const volumeSlider = useDelayedHide(VOLUME_HIDE_DELAY_MS, setVolumeShown);

  // Before the element's own reading below, so that a newly attached element that plays counts as playing.
  useEffect(() => patch({ playing: false, loadFailed: false }), [url]);

  useEffect(() => {
    if (!video) return;
    const onMetadata = () => patch({ duration: knownDuration(video), loadFailed: false });
    // Kept while the source is taken away (a node out of detail): the file stays broken.
    const onError = () => {
      if (!failedToLoad(video, latest.current.url)) return;
      // Asked to play before the failure (autoplay), it would still count as playing.
      video.pause();
      patch({ loadFailed: true, playing: false });
    };
    const onPlay = () => patch({ playing: true });
    const onStop = () => patch({ playing: false });
    const onTime = () => patch({ currentTime: video.currentTime });
    const follows: [string, () => void][] = [
      ["loadedmetadata", onMetadata],
      ["durationchange", onMetadata],
      ["play", onPlay],
      ["pause", onStop],
      ["ended", onStop],
      ["timeupdate", onTime],
      ["error", onError],
    ];
    for (const [type, handler] of follows) video.addEventListener(type, handler);
    patch({
      duration: knownDuration(video),
      playing: isVideoPlaying(video),
      currentTime: video.currentTime || 0,
      loadFailed: failedToLoad(video, latest.current.url),
    });
    return () => {
      for (const [type, handler] of follows) video.removeEventListener(type, handler);
    };
  }, [video]);

  // The element takes the player's sound settings, a newly attached one included.
  useEffect(() => {
    if (!video) return;
    video.muted = state.muted;
    video.volume = state.volume;
  }, [video, state.muted, state.volume]);

  const operations = useMemo(() => {
    const togglePlay = () => {
      const { video: element, state: shown, onUnplayable: explain } = latest.current;
      if (!element) return;
      if (shown.loadFailed) {
        explain?.();
        return;
      }
      if (isVideoPlaying(element)) {
        element.pause();
        return;
      }
      if (element.ended) element.currentTime = 0;
      patch({ playing: true });
      element.play().catch(() => patch({ playing: false }));
    };

    const toggleMute = () => {
      const { muted, volume } = latest.current.state;
      patch({ muted: !(muted || volume === 0) });
    };

    let seekBar: HTMLElement | null = null;
    let resumeAfterSeek = false;
    const seekTo = (clientX: number) => {
      const element = latest.current.video;
      if (!element || !seekBar) return;
      const rect = seekBar.getBoundingClientRect();
      const fraction = fractionAlong(clientX, rect.left, rect.width);
      if (fraction === null) return;
      const seconds = fraction * (knownDuration(element) || latest.current.state.duration);
      patch({ currentTime: seconds });
      element.currentTime = seconds;
    };
    const seekDrag = pointerDragHandler({
      start(event) {
        const element = latest.current.video;
        if (!element) return false;
        resumeAfterSeek = isVideoPlaying(element);
        element.pause();
        seekTo(event.clientX);
      },
      move: (event) => seekTo(event.clientX),
      end() {
        const element = latest.current.video;
        if (resumeAfterSeek && element) element.play().catch(() => patch({ playing: false }));
      },
    });

    let volumeTrack: HTMLElement | null = null;
    const volumeTo = (clientY: number) => {
      const element = latest.current.video;
      if (!element || !volumeTrack) return;
      const rect = volumeTrack.getBoundingClientRect();
      const fromTop = fractionAlong(clientY, rect.top, rect.height);
      if (fromTop === null) return;
      patch({ volume: 1 - fromTop });
    };
    const volumeDrag = pointerDragHandler({
      start(event) {
        if (!latest.current.video || !volumeTrack) return false;
        volumeTo(event.clientY);
      },
      move: (event) => volumeTo(event.clientY),
      end: () => {},
    });


    return {
      togglePlay,
      toggleMute,
      setShownTime: (seconds: number) => patch({ currentTime: seconds }),
      seekPress: ((event) => {
        seekBar = event.currentTarget;
        seekDrag(event);
      }) as PointerEventHandler<HTMLElement>,
      volumePress: ((event) => {
        volumeTrack = event.currentTarget;
        volumeDrag(event);
      }) as PointerEventHandler<HTMLElement>,
      showVolume: volumeSlider.show,
      hideVolume: volumeSlider.hide,
      volumeWheel(event: WheelEvent) {
        const { deltaY } = event;
        // From the state as the notches before left it: several may come before the next drawing.
        setState((previous) => (previous.volumeShown ? { ...previous, volume: volumeAfterWheel(previous.volume, deltaY) } : previous));
      },
    };
  }, [volumeSlider]);

  // A Space tap plays or pauses the selected video, unless it lands on a button (which Space presses).
  useEffect(
    () =>
      spaceKey().onTap((event) => {
        const { video: element, url: shown, isSelected: chosen } = latest.current;
        if (!element || !shown || isButtonTarget(event.target) || !chosen()) return false;
        operations.togglePlay();
        return true;
      }),
    [operations],
  );

  return useMemo(() => ({ state, ...operations }), [state, operations]);
}
