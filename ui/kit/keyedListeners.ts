/** Listeners grouped by a key, each group dropped once its last listener leaves. */
export function createKeyedListeners<K>() {
  const groups = new Map<K, Set<() => void>>();
  return {
    add(key: K, listener: () => void): () => void {
      let group = groups.get(key);
      if (!group) groups.set(key, (group = new Set()));
      group.add(listener);
      return () => {
        group.delete(listener);
        if (group.size === 0 && groups.get(key) === group) groups.delete(key);
      };
    },
    notify(key: K): void {
      for (const listener of [...(groups.get(key) ?? [])]) listener();
    },
    has: (key: K): boolean => groups.has(key),
  };
}
