// Copying, cutting and pasting nodes, and the node menus' copy helpers. (Placeholder surface: the
// clipboard module fills it.)

export async function handleCopy(): Promise<void> {}
export async function handleCut(): Promise<void> {}
export async function handlePaste(): Promise<void> {}

/** Writes a text to the system clipboard; answers whether it worked. */
export async function copyTextToClipboard(_text: string): Promise<boolean> {
  return false;
}

/** Puts one stored file on the system clipboard under the node's label; answers whether it worked. */
export async function copyFileToClipboard(_path: string | null, _label: string | undefined): Promise<boolean> {
  return false;
}

/** The last payload this page copied, cut or read (JSON text), or null; the asset library's users count it. */
export function inMemoryClipboardPayload(): string | null {
  return null;
}
