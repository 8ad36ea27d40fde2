// The parameters a node's picker offers: the model's selectable fields and, on the image panel, the
// count of images in place of the schema's "n" when the model can make several.

import type { ParamField } from "@/backend";
import { COUNT_FIELD } from "./countParam";
import type { GenerationKind } from "./kinds";

/** Whose model the node uses: a backend one, a custom one (and whether it makes several images), or none. */
export type ModelSource = { kind: "backend" } | { kind: "custom"; multiImage: boolean } | null;

export function offeredParamFields(kind: GenerationKind, selectable: readonly ParamField[], source: ModelSource): ParamField[] {
  if (kind !== "image") return [...selectable];
  const fields = selectable.filter((field) => field.key !== "n");
  const allowsCount = source?.kind === "backend" || (source?.kind === "custom" && source.multiImage);
  return allowsCount ? [...fields, COUNT_FIELD] : fields;
}
