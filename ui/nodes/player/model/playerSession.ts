// What the player window plays and the services it reaches the core through.

/** The playback session as the core keeps it (snake_case as it answers). */
export interface PlayerSession {
  url: string;
  /** Seconds. */
  start_time: number;
  autoplay: boolean;
}

/** Where the player's video stood when it closed. */
export interface ClosePosition {
  currentTime: number;
  playing: boolean;
}

export interface PlayerPageServices {
  /** Rejects with the text to show (no session, or the read failed). */
  readSession(): Promise<PlayerSession>;
  /** Another video was opened into this window; answers the unsubscribe. */
  onRefresh(handler: () => void): () => void;
  /** Ends the session with the player's position, if it has one; rejects with the text to show. */
  close(position?: ClosePosition): Promise<void>;
  /** Whether Escape was pressed before the page was drawn (answered once). */
  escapedBeforeDrawn?(): boolean;
}
