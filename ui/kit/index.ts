// Small helpers of no area, free of React and of native calls.
export * from "./jsonValues";
export { createKeyedListeners } from "./keyedListeners";
export { blobSlices, md5OfPieces, streamPieces } from "./md5";
export { jsonNestingDepth, parseBoundedJson, type BoundedJson, type JsonBounds } from "./boundedJson";
export { textHead, textStart } from "./textHead";
export { mediaElementRef, releaseMedia, releasedOnRemoval } from "./mediaRelease";
export { keptMediaRef, keptPlaying, keptPosition, type KeptMediaOwner, type KeptMediaOptions } from "./keptMedia";
export { fileNameOf } from "./fileName";
export { areaOffset, areaText, textOffsets, withOriginalLineEnds } from "./lineEnds";
export { pacedCall, type PacedCall } from "./pacedCall";
export { readBodyBytes, readBodyHead, type BodyHead } from "./bodyHead";
export { utf16Bytes, utf8Bytes } from "./textBytes";
