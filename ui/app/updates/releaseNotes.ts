// Release notes as lead lines and bulleted lists, for drawing as plain text.

export type ReleaseNoteBlock = { kind: "lead"; text: string } | { kind: "list"; items: string[] };

const LIST_ITEM = /^[-*•]\s+(.*)$/u;

export function parseReleaseNotes(text: string): ReleaseNoteBlock[] {
  const blocks: ReleaseNoteBlock[] = [];
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    if (line === "") continue;
    const item = LIST_ITEM.exec(line);
    const last = blocks[blocks.length - 1];
    if (!item) blocks.push({ kind: "lead", text: line });
    else if (last?.kind === "list") last.items.push(item[1]!);
    else blocks.push({ kind: "list", items: [item[1]!] });
  }
  return blocks;
}
