// The shown kind's items, rebuilt whenever one of the workflow's three manifests changes.

import { useCallback, useMemo, useSyncExternalStore } from "react";
import type { LibraryRegisters } from "../model/assetUsers";
import { LIBRARY_KINDS, libraryItemsOf, type LibraryItem, type LibraryKind } from "../model/libraryItems";

export function useLibraryItems(registers: LibraryRegisters, workflowId: string, kind: LibraryKind): LibraryItem[] {
  const subscribe = useCallback(
    (changed: () => void) => {
      const stops = LIBRARY_KINDS.map((k) => registers[k].subscribeVersion(changed));
      return () => stops.forEach((stop) => stop());
    },
    [registers],
  );
  const versions = useSyncExternalStore(subscribe, () =>
    LIBRARY_KINDS.map((k) => registers[k].getVersion(workflowId)).join(":"),
  );
  return useMemo(() => {
    const register = registers[kind];
    return libraryItemsOf(kind, register.getManifest(workflowId), (entry) => register.getUrl(workflowId, entry.md5));
    // The versions stand for the manifests' content.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [registers, workflowId, kind, versions]);
}
