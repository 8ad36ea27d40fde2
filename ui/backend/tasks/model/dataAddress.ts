// Results that arrive inline as data addresses: read in the page, never written into the record.

export function isDataAddress(address: string): boolean {
  return address.slice(0, 5).toLowerCase() === "data:";
}

/** The bytes and content type of a data address; throws when it is malformed. */
export function decodeDataAddress(address: string): { bytes: Uint8Array; contentType: string } {
  const comma = address.indexOf(",");
  if (!isDataAddress(address) || comma < 0) throw new Error("内联结果无法解析");
  const header = address.slice(5, comma);
  const payload = address.slice(comma + 1);
  const parts = header.split(";");
  const base64 = parts.slice(1).some((part) => part.trim().toLowerCase() === "base64");
  if (!base64) return { bytes: new TextEncoder().encode(decodeURIComponent(payload)), contentType: parts[0]! };
  const binary = atob(payload);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return { bytes, contentType: parts[0]! };
}

/** What the record keeps of its result addresses. */
export function addressesForRecord(addresses: readonly string[], placeholder: string): string[] {
  return addresses.map((address) => (isDataAddress(address) ? placeholder : address));
}
