// The media registers store, pick and delete files through the native command client.

import {
  assetUrl,
  deleteMediaFile,
  fileSizes,
  pickMediaFile,
  storeMediaBytes,
  storeMediaFromPath,
  storeMediaFromUrl,
} from "@/native";
import type { MediaStoreCommands } from "../file/mediaAccess";

export const nativeMediaCommands: MediaStoreCommands = {
  pickFile: (kind) => pickMediaFile(kind),
  fileSizes: (paths) => fileSizes([...paths]),
  saveFromPath: (kind, workflowId, sourcePath) => storeMediaFromPath(kind, workflowId, sourcePath),
  saveFromUrl: (kind, workflowId, url, ext, name, timeoutMs) => storeMediaFromUrl(kind, workflowId, url, ext, name, timeoutMs),
  saveBytes: (kind, workflowId, bytes, ext, name) => storeMediaBytes(kind, workflowId, bytes, ext, name),
  deleteMediaFile: (kind, workflowId, md5, ext) => deleteMediaFile(kind, workflowId, md5, ext),
  assetUrl: (path) => assetUrl(path),
};
