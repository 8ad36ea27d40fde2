// What a change in the parameter picker writes to the node: the image count to `count`, every other
// value to `params`, and nothing that is already stored.

import type { NodeData } from "@/canvas";
import { COUNT_KEY, storedCount } from "./countParam";
import { storedParams, type ParamMap } from "./currentValues";
import type { GenerationKind } from "./kinds";

function sameParams(a: ParamMap, b: ParamMap): boolean {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => Object.hasOwn(b, key) && a[key] === b[key]);
}

/** The node update for the picker's whole value map, or null when nothing differs. */
export function paramValuePatch(
  kind: GenerationKind,
  data: NodeData,
  values: Readonly<ParamMap>,
  countOffered: boolean,
): Partial<NodeData> | null {
  const patch: Partial<NodeData> = {};
  const params: ParamMap = { ...values };
  if (kind === "image" && countOffered && Object.hasOwn(params, COUNT_KEY)) {
    const count = params[COUNT_KEY]!;
    delete params[COUNT_KEY];
    if (count !== storedCount(data.count)) patch.count = count;
  }
  if (!sameParams(params, storedParams(data))) patch.params = Object.keys(params).length > 0 ? params : undefined;
  return Object.keys(patch).length > 0 ? patch : null;
}
