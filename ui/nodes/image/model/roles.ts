// The image roles a node can carry: a label for the user, with no effect on generation.

export const IMAGE_ROLES = [
  { value: "image", label: "图片" },
  { value: "reference", label: "参考" },
  { value: "style", label: "风格" },
  { value: "character", label: "人物" },
  { value: "scene", label: "场景" },
  { value: "prop", label: "道具" },
] as const;

export const DEFAULT_IMAGE_ROLE = "image";

export function imageRoleOf(kind: unknown): string {
  return IMAGE_ROLES.some((role) => role.value === kind) ? (kind as string) : DEFAULT_IMAGE_ROLE;
}
