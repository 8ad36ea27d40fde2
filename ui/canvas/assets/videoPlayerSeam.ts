// The fullscreen player comes with the video nodes, which tell the page's player sessions apart; until
// it registers itself here, clicking a video in the library opens nothing.

type OpenVideo = (url: string) => Promise<void>;

let openVideo: OpenVideo | null = null;

/** The player registers how a stored video is opened in it (null to leave). */
export function setAssetVideoPlayer(open: OpenVideo | null): void {
  openVideo = open;
}

export function playAssetVideo(url: string): Promise<void> {
  return openVideo ? openVideo(url) : Promise.resolve();
}
