// Covers a media node's body while its import is being stored, or tells that storing it failed.

export interface MediaSavingOverlayProps {
  nodeId: string;
}

export function MediaSavingOverlay(_props: MediaSavingOverlayProps) {
  return null;
}
