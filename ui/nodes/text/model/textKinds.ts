// What each text kind shows in the node's header.

const KIND_ICONS = { text: "lines", outline: "bars", script: "book", storyboard: "board" } as const;

export type TextKindIcon = (typeof KIND_ICONS)[keyof typeof KIND_ICONS];

export function textKindInfo(kind: unknown): { icon: TextKindIcon } {
  return { icon: typeof kind === "string" && Object.hasOwn(KIND_ICONS, kind) ? KIND_ICONS[kind as keyof typeof KIND_ICONS] : "lines" };
}
