/**
 * The library's one audio player: clicking a row plays it, clicking the loaded row pauses or
 * resumes it, and an item that played to its end starts again from 0.
 */

import { createStore } from "zustand/vanilla";

export interface PlayerState {
  /** The loaded item's MD5, or null. */
  md5: string | null;
  playing: boolean;
  currentTime: number;
  /** The player's own duration once known. */
  duration: number | null;
}

const EMPTY: PlayerState = { md5: null, playing: false, currentTime: 0, duration: null };

export class LibraryPlayer {
  readonly state = createStore<PlayerState>()(() => EMPTY);
  private media: HTMLAudioElement | null = null;

  constructor(private readonly createMedia: () => HTMLAudioElement = () => new Audio()) {}

  toggle(md5: string, url: string | null): void {
    if (url === null) return;
    const media = this.element();
    if (this.state.getState().md5 === md5) {
      if (!media.paused) {
        media.pause();
        return;
      }
      if (media.ended) media.currentTime = 0;
    } else {
      media.pause();
      media.src = url;
      this.state.setState({ ...EMPTY, md5 });
    }
    media.play()?.catch(() => this.state.setState({ playing: false }));
  }

  pause(): void {
    this.media?.pause();
  }

  /** Stops and drops the item when it is the loaded one (its file is gone). */
  forget(md5: string): void {
    if (this.state.getState().md5 !== md5 || !this.media) return;
    this.media.pause();
    this.media.removeAttribute("src");
    this.media.load();
    this.state.setState(EMPTY);
  }

  dispose(): void {
    const md5 = this.state.getState().md5;
    if (md5 !== null) this.forget(md5);
  }

  private element(): HTMLAudioElement {
    if (this.media) return this.media;
    const media = this.createMedia();
    const finite = (value: number) => (Number.isFinite(value) ? value : null);
    media.addEventListener("play", () => this.state.setState({ playing: true }));
    media.addEventListener("pause", () => this.state.setState({ playing: false }));
    media.addEventListener("timeupdate", () => this.state.setState({ currentTime: media.currentTime }));
    media.addEventListener("durationchange", () => this.state.setState({ duration: finite(media.duration) }));
    media.addEventListener("ended", () => this.state.setState({ playing: false, currentTime: 0 }));
    this.media = media;
    return media;
  }
}
