// Saves of a file-backed text run one at a time per node, whoever commits (the node or the compare),
// and the last commit wins: a commit made while one runs waits and replaces any waiting before it.

interface NodeSaves {
  running: Promise<void> | null;
  /** The newest text committed and not yet saved, running or waiting. */
  latest: string;
  waiting: { text: string; save: (text: string) => Promise<void> } | null;
}

const saves = new Map<string, NodeSaves>();

/** The text a save of the node is writing or about to write, or null when none runs. */
export function textBeingSaved(nodeId: string): string | null {
  return saves.get(nodeId)?.latest ?? null;
}

function run(nodeId: string, entry: NodeSaves, text: string, save: (text: string) => Promise<void>): Promise<void> {
  entry.running = save(text)
    .catch(() => {}) // each save reports its own failure
    .then(() => {
      const next = entry.waiting;
      entry.waiting = null;
      if (next) return run(nodeId, entry, next.text, next.save);
      entry.running = null;
      saves.delete(nodeId);
    });
  return entry.running;
}

/** Queues a commit of the node's text; resolves when no save of the node runs any more. */
export function commitInTurn(nodeId: string, text: string, save: (text: string) => Promise<void>): Promise<void> {
  const entry = saves.get(nodeId);
  if (!entry) {
    const fresh: NodeSaves = { running: null, latest: text, waiting: null };
    saves.set(nodeId, fresh);
    return run(nodeId, fresh, text, save);
  }
  entry.latest = text;
  entry.waiting = { text, save };
  return entry.running!;
}
