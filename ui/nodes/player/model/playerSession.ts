// What the player window plays and the services it reaches the core through.

/** The playback session as the core keeps it (snake_case as it answers). */
export interface PlayerSession {
  url: string;
  /** Seconds. */
  start_time: number;
  autoplay: boolean;
}

export interface PlayerPageServices {
  /** Rejects with the text to show (no session, or the read failed). */
  readSession(): Promise<PlayerSession>;
  /** Another video was opened into this window; answers the unsubscribe. */
  onRefresh(handler: () => void): () => void;
  /** Ends the session with the player's position; rejects with the text to show. */
  close(position: { currentTime: number; playing: boolean }): Promise<void>;
}
