// The nodes that the canvas component itself draws while the canvas is zoomed far out (one the
// pointer has entered, the only selected node, a node being dragged, a media node showing its
// picture): the far layer leaves them and their edges to the component.

type Listener = () => void;

export interface DrawnInFull {
  set(id: string, inFull: boolean): void;
  has(id: string): boolean;
  /** Changes whenever the set does. */
  version(): number;
  subscribe(listener: Listener): () => void;
}

export function createDrawnInFull(): DrawnInFull {
  const ids = new Set<string>();
  const listeners = new Set<Listener>();
  let version = 0;
  return {
    set(id, inFull) {
      if (ids.has(id) === inFull) return;
      if (inFull) ids.add(id);
      else ids.delete(id);
      version++;
      listeners.forEach((listener) => listener());
    },
    has: (id) => ids.has(id),
    version: () => version,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The page's one canvas. */
export const pageDrawnInFull = createDrawnInFull();
