// A model's logo: its own image when its icon yields one, else a coloured letter.

import { isRecord } from "@/kit";

export type ModelLogo = { kind: "img"; src: string; alt: string } | { kind: "text"; text: string; color: string };

const LETTER_COLORS = ["#a5b4fc", "#fbbf24", "#3b82f6", "#34d399", "#f472b6", "#c084fc"] as const;
/** Base64 of the beginnings "<svg", "<?xml" and "<!--". */
const SVG_BASE64_STARTS = ["PHN2Zy", "PD94bWw", "PCEtL"];
const MIN_BARE_BASE64 = 64;

/** The first character of the trimmed name, coloured by a hash of the id so a model keeps its colour. */
export function letterLogo(name: string, id: string): { text: string; color: string } {
  const first = [...name.trim()][0] ?? "?";
  let hash = 0;
  for (const char of id) hash = (hash * 31 + char.codePointAt(0)!) % 2 ** 32;
  return { text: first, color: LETTER_COLORS[hash % LETTER_COLORS.length]! };
}

/** The image an icon text describes: a data address, bare base64, or SVG markup; else null. */
export function iconSource(icon: unknown): string | null {
  if (typeof icon !== "string") return null;
  const text = icon.trim();
  if (text === "") return null;
  if (/^data:image\/[^;,\s]+;base64,/i.test(text)) return text;
  if (/^[A-Za-z0-9+/=\s]+$/.test(text)) {
    const base64 = text.replace(/\s+/g, "");
    if (base64.length < MIN_BARE_BASE64) return null;
    const type = SVG_BASE64_STARTS.some((start) => base64.startsWith(start)) ? "image/svg+xml" : "image/png";
    return `data:${type};base64,${base64}`;
  }
  if (text.startsWith("<svg")) return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(text)}`;
  return null;
}

export function modelLogo(icon: unknown, name: string, id: string): ModelLogo {
  const src = iconSource(icon);
  return src === null ? { kind: "text", ...letterLogo(name, id) } : { kind: "img", src, alt: name };
}

/** A stored logo when it is a usable image or letter, else null. */
export function storedLogo(value: unknown): ModelLogo | null {
  if (!isRecord(value)) return null;
  const optionalText = (v: unknown) => (typeof v === "string" ? v : v === undefined ? "" : null);
  if (value.kind === "img" && typeof value.src === "string" && value.src !== "") {
    const alt = optionalText(value.alt);
    return alt === null ? null : { kind: "img", src: value.src, alt };
  }
  if (value.kind === "text" && typeof value.text === "string" && value.text !== "") {
    const color = optionalText(value.color);
    return color === null ? null : { kind: "text", text: value.text, color };
  }
  return null;
}

export function sameLogo(a: ModelLogo | null, b: ModelLogo | null): boolean {
  if (a === null || b === null) return a === b;
  if (a.kind === "img") return b.kind === "img" && a.src === b.src && (a.alt ?? "") === (b.alt ?? "");
  return b.kind === "text" && a.text === b.text && (a.color ?? "") === (b.color ?? "");
}
