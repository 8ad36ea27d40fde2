// A set of listeners told in turn, where one that throws keeps none of the others from hearing.

export function createListeners<A extends unknown[]>() {
  const listeners = new Set<(...args: A) => void>();
  return {
    add(listener: (...args: A) => void): () => void {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    notify(...args: A): void {
      for (const listener of [...listeners]) {
        try {
          listener(...args);
        } catch {
          // A failing listener is its own concern.
        }
      }
    },
    get size(): number {
      return listeners.size;
    },
  };
}
