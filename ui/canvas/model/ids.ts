/** Element ids: a cleaned type prefix and 13 random hexadecimal digits. Collisions are not checked. */

export type UuidSource = () => string;

const defaultUuid: UuidSource = () => crypto.randomUUID();

export function freshId(type: string, uuid: UuidSource = defaultUuid): string {
  const prefix = type
    .toLowerCase()
    .replace(/[^a-z0-9]/g, "")
    .slice(0, 16);
  const digits = uuid().replace(/-/g, "").slice(0, 13).toLowerCase();
  return prefix ? `${prefix}-${digits}` : digits;
}

export function nodeId(type: string, uuid?: UuidSource): string {
  return freshId(type, uuid);
}

export function groupId(uuid?: UuidSource): string {
  return freshId("group", uuid);
}

export function edgeId(source: string, target: string, uuid?: UuidSource): string {
  return `e-${source}-${target}-${freshId("", uuid)}`;
}
