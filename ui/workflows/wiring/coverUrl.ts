import { assetUrl } from "@/native";

/** A cover's stored file as an address the page may load. */
export function coverUrl(path: string): string {
  return assetUrl(path);
}
