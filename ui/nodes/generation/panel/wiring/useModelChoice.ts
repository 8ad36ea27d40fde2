// The model side of a node's panel: what its picker offers, what it uses, and whether its stored
// model went offline; recomputed only when the lists or the node's model or mode change.

import { useMemo, useSyncExternalStore } from "react";
import {
  cachedModelMeta,
  getModelCatalogue,
  modelOptions,
  onCatalogueChange,
  onModelOptionsChange,
  selectedCustomModel,
  selectedServerModel,
  type ModelOption,
  type ModelRecord,
} from "@/backend";
import type { NodeData } from "@/canvas";
import type { CustomModel } from "@/persistence";
import { MEDIA_TYPE_OF, type GenerationKind } from "../model/kinds";
import { effectiveModelId, offlineModel, storedModelId, type OfflineModel } from "../model/modelChoice";

export interface ModelChoice {
  kind: GenerationKind;
  mode: string | undefined;
  options: readonly ModelOption[];
  /** The node's `modelId`, when set. */
  storedId: string | undefined;
  effectiveId: string;
  /** The option shown as selected; none while the stored model is offline. */
  selected: ModelOption | undefined;
  offline: OfflineModel | null;
  backendRecord: ModelRecord | undefined;
  customRecord: CustomModel | undefined;
}

const catalogueLoaded = () => getModelCatalogue() !== null;
const onCatalogueLoad = (listener: () => void) => onCatalogueChange(() => listener());

export function useModelChoice(kind: GenerationKind, data: NodeData, mode?: string): ModelChoice {
  const type = MEDIA_TYPE_OF[kind];
  const options = useSyncExternalStore(onModelOptionsChange, () => modelOptions(type, mode));
  // A video model of another mode is not offline, only not offered for this one.
  const optionsOfAnyMode = useSyncExternalStore(onModelOptionsChange, () => modelOptions(type));
  const loaded = useSyncExternalStore(onCatalogueLoad, catalogueLoaded);
  const storedId = storedModelId(data);
  return useMemo(() => {
    const effectiveId = effectiveModelId(kind, options, storedId);
    const offline = offlineModel(loaded, storedId, optionsOfAnyMode, cachedModelMeta);
    return {
      kind,
      mode,
      options,
      storedId,
      effectiveId,
      selected: offline ? undefined : options.find((option) => option.id === effectiveId),
      offline,
      backendRecord: selectedServerModel(type, storedId, mode),
      customRecord: selectedCustomModel(type, storedId, mode),
    };
  }, [kind, type, mode, options, optionsOfAnyMode, loaded, storedId]);
}
