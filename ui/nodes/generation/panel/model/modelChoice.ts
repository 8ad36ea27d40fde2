// Which model a node uses and shows: its stored model while offered, else the first offered one;
// and the node's model that the loaded catalogue no longer offers.

import type { ModelLogo, ModelOption } from "@/backend";
import type { NodeData } from "@/canvas";
import { DEFAULT_MODEL_IDS, type GenerationKind } from "./kinds";

export interface OfflineModel {
  id: string;
  name: string;
  logo: ModelLogo | null;
}

export function storedModelId(data: NodeData): string | undefined {
  return typeof data.modelId === "string" && data.modelId !== "" ? data.modelId : undefined;
}

export function effectiveModelId(kind: GenerationKind, options: readonly ModelOption[], storedId: string | undefined): string {
  if (storedId !== undefined && options.some((option) => option.id === storedId)) return storedId;
  return options[0]?.id ?? DEFAULT_MODEL_IDS[kind];
}

/**
 * The offline record of a stored model that none of the type's options (of any mode) offers; null
 * before the catalogue has loaded, since until then nothing is known to be gone.
 */
export function offlineModel(
  catalogueLoaded: boolean,
  storedId: string | undefined,
  optionsOfAnyMode: readonly ModelOption[],
  cached: (id: string) => OfflineModel | undefined,
): OfflineModel | null {
  if (!catalogueLoaded || storedId === undefined) return null;
  if (optionsOfAnyMode.some((option) => option.id === storedId)) return null;
  return cached(storedId) ?? { id: storedId, name: storedId, logo: null };
}

/** Picking the stored model again keeps its parameters; another model starts without them. */
export function modelChangePatch(storedId: string | undefined, pickedId: string): Partial<NodeData> {
  return pickedId === storedId ? { modelId: pickedId } : { modelId: pickedId, params: undefined };
}
