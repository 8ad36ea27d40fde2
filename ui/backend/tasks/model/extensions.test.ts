import { extensionOfAddress, extensionOfContentType } from "./extensions";
import type { TaskKind } from "./record";

describe("extensions of stored results", () => {
  it.each([
    ["https://r/a/photo.JPEG?sig=1.exe", "jpeg"],
    ["https://r/a.b/result", null],
    ["https://r/clip.mp4/", null],
    ["https://r/archive.tar.gz", "gz"],
    ["https://r/too.longext", null],
    ["https://r/x.a", null],
    ["not an address.png", null],
  ])("of the address %s", (address, ext) => {
    expect(extensionOfAddress(address)).toBe(ext);
  });

  it.each<[string | null, TaskKind, string]>([
    ["image/jpeg", "image", "jpg"],
    [" IMAGE/WEBP ; q=1", "image", "webp"],
    ["image/svg+xml", "image", "svg"],
    ["video/quicktime", "video", "mov"],
    ["video/x-matroska", "video", "mkv"],
    ["video/x-msvideo", "video", "avi"],
    ["video/3gpp", "video", "3gp"],
    ["audio/mpeg", "audio", "mp3"],
    ["audio/x-pcm", "audio", "wav"],
    ["audio/opus", "audio", "ogg"],
    ["audio/mp4", "audio", "m4a"],
    ["application/octet-stream", "video", "mp4"],
    ["image/png", "audio", "mp3"],
    ["image/vnd.microsoft.icon", "image", "png"],
    [null, "image", "png"],
  ])("of the content type %s for %s", (type, kind, ext) => {
    expect(extensionOfContentType(type, kind)).toBe(ext);
  });
});
