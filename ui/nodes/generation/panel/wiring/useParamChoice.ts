// The parameter side of a node's panel: the offered parameters, their current values, which are
// visible, and the write of a change.

import { useCallback, useMemo } from "react";
import { selectableParamFields, type ParamField } from "@/backend";
import type { NodeData } from "@/canvas";
import { COUNT_KEY } from "../model/countParam";
import { currentParamValues, type ParamMap } from "../model/currentValues";
import { MEDIA_TYPE_OF, type GenerationKind } from "../model/kinds";
import { offeredParamFields, type ModelSource } from "../model/offeredParams";
import { visibleParamFields } from "../model/paramDisplay";
import { paramValuePatch } from "../model/valueChange";
import { nodeDataOf, writeNodeData } from "./nodeWrites";
import type { ModelChoice } from "./useModelChoice";

export interface ParamChoice {
  /** Offered parameters in schema order (the image count last). */
  fields: readonly ParamField[];
  visibleFields: readonly ParamField[];
  /** One current value per offered parameter, `count` included on the image panel. */
  values: Readonly<ParamMap>;
  /** Takes the whole value map with the changed entry replaced. */
  setValues: (next: Readonly<ParamMap>) => void;
}

function sourceOf(choice: ModelChoice): ModelSource {
  if (choice.backendRecord) return { kind: "backend" };
  if (choice.customRecord) return { kind: "custom", multiImage: choice.customRecord.multiImage };
  return null;
}

export function useParamChoice(kind: GenerationKind, nodeId: string, data: NodeData, choice: ModelChoice): ParamChoice {
  const fields = useMemo(
    () => offeredParamFields(kind, selectableParamFields(MEDIA_TYPE_OF[kind], choice.storedId, choice.mode), sourceOf(choice)),
    [kind, choice],
  );
  const values = useMemo(() => currentParamValues(kind, fields, data), [kind, fields, data]);
  const visibleFields = useMemo(() => visibleParamFields(fields, values), [fields, values]);
  const countOffered = fields.some((field) => field.key === COUNT_KEY);
  const setValues = useCallback(
    (next: Readonly<ParamMap>) => {
      const patch = paramValuePatch(kind, nodeDataOf(nodeId) ?? data, next, countOffered);
      if (patch) writeNodeData(nodeId, patch);
    },
    [kind, nodeId, data, countOffered],
  );
  return { fields, visibleFields, values, setValues };
}
