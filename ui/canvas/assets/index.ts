// The asset library of the shown workflow. (Placeholder surface: the asset library module fills it.)

/** Opens the library, or closes it with its closing animation. */
export function toggleAssetLibrary(): void {}

/** The library is open (or opening); the toolbar shows its button pressed. */
export function useAssetLibraryOpen(): boolean {
  return false;
}

/** The library's panel; drawn by the canvas view over the canvas. */
export function AssetLibrary(): null {
  return null;
}
